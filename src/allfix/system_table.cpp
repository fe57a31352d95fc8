#include "allfix/system_table.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace talvek {

SystemStat& SystemTable::AddNew(uint64_t word) {
  auto system = std::make_unique<SystemStat>(NodeAddress::FromWord(word));
  system->serial = static_cast<uint32_t>(Count());
  return Append(std::move(system));
}

}  // namespace talvek

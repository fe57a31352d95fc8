#include "allfix/system_table.h"

#include <memory>

namespace talvek {

SystemStat& SystemTable::AddNew(uint64_t word) {
  return Append(std::make_unique<SystemStat>(NodeAddress::FromWord(word)));
}

}  // namespace talvek

// The traffic of one system in the interval.
#ifndef TALVEK_ALLFIX_SYSTEM_STAT_H_
#define TALVEK_ALLFIX_SYSTEM_STAT_H_

#include <cstdint>

#include "allfix/node_address.h"
#include "allfix/traffic.h"

namespace talvek {

class SystemStat final : public NodeAddress {
 public:
  SystemStat() = default;
  explicit SystemStat(const NodeAddress& address) : NodeAddress(address) {}

  bool HasTraffic() const { return traffic.HasTraffic(); }

  Flow traffic;         // exports: file copies sent to the system; imports: files received from it
  uint32_t serial = 0;  // how many systems its table held before it
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_STAT_H_

// The traffic of one system in the interval.
#ifndef TALVEK_ALLFIX_SYSTEM_STAT_H_
#define TALVEK_ALLFIX_SYSTEM_STAT_H_

#include <cstdint>

#include "allfix/node_address.h"

namespace talvek {

class SystemStat final : public NodeAddress {
 public:
  SystemStat() = default;
  explicit SystemStat(const NodeAddress& address) : NodeAddress(address) {}

  void AddExport(int64_t count, int64_t size) {
    ExportCount += count;
    ExportSize += size;
  }
  void AddImport(int64_t count, int64_t size) {
    ImportCount += count;
    ImportSize += size;
  }
  bool HasTraffic() const { return ImportCount != 0 || ExportCount != 0; }

  int64_t ImportCount = 0;  // files received from the system
  int64_t ImportSize = 0;   // kilobytes
  int64_t ExportCount = 0;  // file copies sent to the system
  int64_t ExportSize = 0;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_STAT_H_

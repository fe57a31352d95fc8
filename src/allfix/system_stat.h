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

  void AddExport(int64_t count, int64_t size, int64_t bytes) {
    ExportCount += count;
    ExportSize += size;
    ExportBytes += bytes;
  }
  void AddImport(int64_t count, int64_t size, int64_t bytes) {
    ImportCount += count;
    ImportSize += size;
    ImportBytes += bytes;
  }
  bool HasTraffic() const { return ImportCount != 0 || ExportCount != 0; }

  // Each side's three figures side by side, exports first: an entry touches one side of a
  // system, and most often that of a destination.
  int64_t ExportCount = 0;  // file copies sent to the system
  int64_t ExportSize = 0;   // kilobytes, rounded file by file
  int64_t ExportBytes = 0;  // the files' exact sizes
  int64_t ImportCount = 0;  // files received from the system
  int64_t ImportSize = 0;
  int64_t ImportBytes = 0;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_STAT_H_

// The totals that the shares of a statistics table are taken of.
#ifndef TALVEK_REPORT_TABLE_TOTALS_H_
#define TALVEK_REPORT_TABLE_TOTALS_H_

#include <array>
#include <cstdint>

#include "report/line_format.h"
#include "report/report_text.h"

namespace talvek {

struct TableTotals {
  int64_t TotalImportCount = 0;
  int64_t TotalImportSize = 0;
  int64_t TotalExportCount = 0;
  int64_t TotalExportSize = 0;
  int64_t ActiveCount = 0;  // entries with traffic

  // Adds the counters of an area or a system.
  template <typename Entry>
  void Add(const Entry& entry) {
    TotalImportCount += entry.ImportCount;
    TotalImportSize += entry.ImportSize;
    TotalExportCount += entry.ExportCount;
    TotalExportSize += entry.ExportSize;
    if (entry.HasTraffic()) ++ActiveCount;
  }

  // The entry's four counters, each with the total it is a share of.
  template <typename Entry>
  std::array<Share, 4> SharesOf(const Entry& entry) const {
    return {{{entry.ImportCount, TotalImportCount},
             {entry.ImportSize, TotalImportSize},
             {entry.ExportCount, TotalExportCount},
             {entry.ExportSize, TotalExportSize}}};
  }
};

// The headings and the first ruler of a table whose first heading is given.
void WriteTableHead(ReportText& file, std::string_view heading);
// The second ruler, the total line and two empty lines.
void WriteTotalLine(ReportText& file, const TableTotals& totals);

}  // namespace talvek

#endif  // TALVEK_REPORT_TABLE_TOTALS_H_

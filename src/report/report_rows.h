// The report's tables as rows of figures, computed once from the area and system tables: what
// every writer of the report prints, in the order it prints it, without any text.
#ifndef TALVEK_REPORT_REPORT_ROWS_H_
#define TALVEK_REPORT_REPORT_ROWS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "allfix/area_table.h"
#include "allfix/node_address.h"
#include "allfix/system_table.h"
#include "calendar/day_number.h"

namespace talvek {

// A share in tenths of a percent: 1000 is 100.0.
using TenthsPercentValue = int32_t;
// 0 for a total of 0; otherwise part / total scaled by 1000, halves rounded away from zero.
TenthsPercentValue TenthsPercent(int64_t part, int64_t total);

// What the tables count of an area, a system or all of a table.
struct Figures {
  int64_t ImportCount = 0;
  int64_t ImportSize = 0;  // kilobytes, rounded file by file
  int64_t ExportCount = 0;
  int64_t ExportSize = 0;   // kilobytes
  int64_t ImportBytes = 0;  // the files' exact sizes
  int64_t ExportBytes = 0;

  template <typename Entry>
  static Figures Of(const Entry& entry) {
    return {entry.ImportCount, entry.ImportSize,  entry.ExportCount,
            entry.ExportSize,  entry.ImportBytes, entry.ExportBytes};
  }
  Figures& operator+=(const Figures& other) {
    ImportCount += other.ImportCount;
    ImportSize += other.ImportSize;
    ExportCount += other.ExportCount;
    ExportSize += other.ExportSize;
    ImportBytes += other.ImportBytes;
    ExportBytes += other.ExportBytes;
    return *this;
  }
  bool operator==(const Figures&) const = default;
};

// Each figure's share of the same figure of a table's totals; sizes by their kilobytes, as the
// text shows them.
struct Shares {
  TenthsPercentValue ImportCount = 0;
  TenthsPercentValue ImportSize = 0;
  TenthsPercentValue ExportCount = 0;
  TenthsPercentValue ExportSize = 0;

  static Shares Of(const Figures& part, const Figures& total) {
    return {TenthsPercent(part.ImportCount, total.ImportCount),
            TenthsPercent(part.ImportSize, total.ImportSize),
            TenthsPercent(part.ExportCount, total.ExportCount),
            TenthsPercent(part.ExportSize, total.ExportSize)};
  }
  bool operator==(const Shares&) const = default;
};

// An area (label: its name) or a system (label: its address) with traffic.
template <typename Label>
struct StatRow {
  Label label;
  Figures figures;
  Shares shares;
};

struct TotalRow {
  int64_t ActiveCount = 0;  // the rows of the table
  Figures totals;
  Shares shares;  // of the totals themselves: 100.0, or 0.0 where a total is 0
};

template <typename Label>
struct StatTable {
  std::vector<StatRow<Label>> rows;  // in table order
  TotalRow total;
};

// The names are those of the area table, which must outlive the rows.
using AreaRows = StatTable<std::string_view>;
using SystemRows = StatTable<NodeAddress>;

// The areas whose Unknown flag equals unknown; none when no such area has traffic.
std::optional<AreaRows> AreaRowsOf(const AreaTable& areas, bool unknown);
// None when the table holds no system.
std::optional<SystemRows> SystemRowsOf(const SystemTable& systems);

// An area without traffic in the interval.
struct NoTrafficRow {
  std::string_view name;
  DayNumber FirstImport = 0;
  DayNumber LastImport = 0;
  // False when no entry of the history dated an import of the area: no dates to show.
  bool HasImportDates() const { return LastImport != 0; }
};

// Known and unknown areas alike, in table order.
std::vector<NoTrafficRow> NoTrafficRowsOf(const AreaTable& areas);

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_ROWS_H_

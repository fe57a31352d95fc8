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
#include "allfix/traffic.h"
#include "calendar/day_number.h"

namespace talvek {

// A share in tenths of a percent: 1000 is 100.0.
using TenthsPercentValue = int32_t;
// 0 for a total of 0; otherwise part / total scaled by 1000, halves rounded away from zero.
TenthsPercentValue TenthsPercent(int64_t part, int64_t total);

// Each figure's share of the same figure of a table's totals; sizes by their kilobytes, as the
// text shows them.
struct Shares {
  TenthsPercentValue ImportCount = 0;
  TenthsPercentValue ImportSize = 0;
  TenthsPercentValue ExportCount = 0;
  TenthsPercentValue ExportSize = 0;

  static Shares Of(const Flow& part, const Flow& total) {
    return {TenthsPercent(part.imports.count, total.imports.count),
            TenthsPercent(part.imports.kilobytes, total.imports.kilobytes),
            TenthsPercent(part.exports.count, total.exports.count),
            TenthsPercent(part.exports.kilobytes, total.exports.kilobytes)};
  }
  bool operator==(const Shares&) const = default;
};

// An area (label: its name) or a system (label: its address) with traffic.
template <typename Label>
struct StatRow {
  Label label;
  Flow figures;
  Shares shares;
};

struct TotalRow {
  int64_t ActiveCount = 0;  // the rows of the table
  Flow totals;
  Shares shares;  // of the totals themselves: 100.0, or 0.0 where a total is 0
};

template <typename Label>
struct StatTable {
  std::vector<StatRow<Label>> rows;  // in table order
  TotalRow total;                    // of every row, those left out too
  int64_t left_out = 0;              // the rows after the first N, when only N are shown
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

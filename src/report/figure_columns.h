// The figures of a row, each named once: how it is read from the row, the text column it
// stands in (if the text shows it) and its JSON key. The text's headings and lines and the
// JSON's columns and totals all take the figures from here, in this order.
#ifndef TALVEK_REPORT_FIGURE_COLUMNS_H_
#define TALVEK_REPORT_FIGURE_COLUMNS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "allfix/traffic.h"
#include "report/report_rows.h"
#include "report/text_columns.h"

namespace talvek {

enum class Side : uint8_t { kImports, kExports };
enum class Measure : uint8_t { kCount, kKilobytes, kBytes };

struct FigureColumn {
  Side side = Side::kImports;
  Measure measure = Measure::kCount;
  bool share = false;              // its share of the table's total instead of the figure
  std::string_view json_key = {};  // a row's column, and the total's member
  // Whether the text shows it, and in which column. A flag of its own: with the sanitizers,
  // a column's address is no constant that can be compared with null.
  bool in_text = false;
  const Column* text = nullptr;
};

inline constexpr std::array<FigureColumn, 10> kFigures = {{
    {Side::kImports, Measure::kCount, false, "import_count", true, &kImportCount},
    {Side::kImports, Measure::kCount, true, "import_count_share", true, &kShare},
    {Side::kImports, Measure::kKilobytes, false, "import_kilobytes", true, &kImportSize},
    {Side::kImports, Measure::kKilobytes, true, "import_kilobytes_share", true, &kShare},
    {Side::kImports, Measure::kBytes, false, "import_bytes"},
    {Side::kExports, Measure::kCount, false, "export_count", true, &kExportCount},
    {Side::kExports, Measure::kCount, true, "export_count_share", true, &kShare},
    {Side::kExports, Measure::kKilobytes, false, "export_kilobytes", true, &kExportSize},
    {Side::kExports, Measure::kKilobytes, true, "export_kilobytes_share", true, &kShare},
    {Side::kExports, Measure::kBytes, false, "export_bytes"},
}};

// The figure itself; a share has none.
constexpr int64_t FigureOf(const FigureColumn& column, const Flow& flow) {
  const Traffic& t = column.side == Side::kImports ? flow.imports : flow.exports;
  return column.measure == Measure::kCount       ? t.count
         : column.measure == Measure::kKilobytes ? t.kilobytes
                                                 : t.bytes;
}

// The share of a figure that has one: of a count or of kilobytes.
constexpr TenthsPercentValue ShareOf(const FigureColumn& column, const Shares& shares) {
  const bool count = column.measure == Measure::kCount;
  return column.side == Side::kImports ? (count ? shares.ImportCount : shares.ImportSize)
                                       : (count ? shares.ExportCount : shares.ExportSize);
}

namespace figure_columns_internal {

constexpr size_t TextCount() {
  size_t n = 0;
  for (const FigureColumn& f : kFigures) n += f.in_text ? 1 : 0;
  return n;
}

constexpr std::array<Column, TextCount()> TextColumns() {
  std::array<Column, TextCount()> columns{};
  size_t i = 0;
  for (const FigureColumn& f : kFigures) {
    if (f.in_text) columns[i++] = *f.text;
  }
  return columns;
}

}  // namespace figure_columns_internal

// The text's figure columns: every statistics line ends in them.
inline constexpr auto kFigureColumns = figure_columns_internal::TextColumns();
inline constexpr auto kAreaColumns = JoinColumns(std::array{kAreaName}, kFigureColumns);
inline constexpr auto kSystemColumns = JoinColumns(std::array{kAddress}, kFigureColumns);

}  // namespace talvek

#endif  // TALVEK_REPORT_FIGURE_COLUMNS_H_

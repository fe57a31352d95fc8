// The columns of the report's tables, each named once: the text writer puts the values in
// them and lays out the headings over them.
#ifndef TALVEK_REPORT_TEXT_COLUMNS_H_
#define TALVEK_REPORT_TEXT_COLUMNS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace talvek {

enum class Align : uint8_t { kLeft, kRight, kCenter };

struct Column {
  uint8_t gap = 0;    // blanks before the field
  uint8_t width = 0;  // the least the field takes: a wider value is written whole and the
                      // rest of the line moves right
  Align align = Align::kLeft;
  char suffix = 0;                 // written right after the field ('k' after kilobytes)
  std::string_view title = {};     // first heading line, from the start of the field
  std::string_view subtitle = {};  // second heading line
  Align subtitle_align = Align::kLeft;
};

inline constexpr Column kAreaName{.gap = 5, .width = 12, .title = "AreaName"};
inline constexpr Column kAddress{.width = 17, .title = "System"};
// The total line's label: the rows it adds up, and the word.
inline constexpr Column kRowCount{.width = 4, .align = Align::kRight};
inline constexpr Column kTotalWord{.gap = 1, .width = 12};
inline constexpr Column kImportCount{
    .gap = 1, .width = 5, .align = Align::kRight, .title = "Import", .subtitle = "Count"};
inline constexpr Column kImportSize{
    .gap = 1, .width = 9, .align = Align::kRight, .suffix = 'k', .subtitle = "Size"};
inline constexpr Column kExportCount{
    .gap = 1, .width = 5, .align = Align::kRight, .title = "Export", .subtitle = "Count"};
inline constexpr Column kExportSize{
    .gap = 1, .width = 9, .align = Align::kRight, .suffix = 'k', .subtitle = "Size"};
// A share in tenths of a percent, written as "100.0".
inline constexpr Column kShare{.gap = 1,
                               .width = 5,
                               .align = Align::kRight,
                               .subtitle = "%",
                               .subtitle_align = Align::kCenter};
inline constexpr Column kFirstImport{.gap = 1, .width = 10, .title = "First import"};
inline constexpr Column kLastImport{.gap = 4, .width = 10, .title = "Last import"};

template <size_t A, size_t B>
constexpr std::array<Column, A + B> JoinColumns(const std::array<Column, A>& a,
                                                const std::array<Column, B>& b) {
  std::array<Column, A + B> joined{};
  for (size_t i = 0; i < A; ++i) joined[i] = a[i];
  for (size_t i = 0; i < B; ++i) joined[A + i] = b[i];
  return joined;
}

inline constexpr std::array<Column, 3> kNoTrafficColumns = {kAreaName, kFirstImport, kLastImport};

// The two heading lines over the columns at their least widths, and the ruler under them, as
// wide as the longest of them and the fields.
struct Headings {
  std::string titles;
  std::string subtitles;
  std::string ruler;
};
Headings HeadingsOf(std::span<const Column> columns);

}  // namespace talvek

#endif  // TALVEK_REPORT_TEXT_COLUMNS_H_

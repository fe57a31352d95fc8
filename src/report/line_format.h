// The fixed-column lines of the statistics tables.
#ifndef TALVEK_REPORT_LINE_FORMAT_H_
#define TALVEK_REPORT_LINE_FORMAT_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "allfix/node_address.h"
#include "report/report_text.h"

namespace talvek {

// A share in tenths of a percent: 1000 is 100.0.
using TenthsPercentValue = int32_t;
TenthsPercentValue TenthsPercent(int64_t part, int64_t total);

using FormatArg = std::variant<int64_t, std::string_view>;
// "%d" and "%s" with an optional "-" and width; a value wider than its width is cut: a
// right-aligned field keeps its last characters, a left-aligned one its first.
std::string FormatLine(std::string_view format, std::span<const FormatArg> args);
inline std::string FormatLine(std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatLine(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// Puts "." at the 1-based position, turning a blank in front of it into "0".
void InsertDecimalPoint(std::string& line, size_t position);

std::string AddressText(const NodeAddress& address);

struct Share {
  int64_t value;
  int64_t total;
};

inline constexpr std::string_view kAreaLineFormat = "     %-12s %5d %4d %9dk %4d %5d %4d %9dk %4d";
inline constexpr std::string_view kSystemLineFormat = "%-17s %5d %4d %9dk %4d %5d %4d %9dk %4d";
inline constexpr std::string_view kTotalLineFormat = "%4d %-12s %5d %4d %9dk %4d %5d %4d %9dk %4d";
inline constexpr std::array<size_t, 4> kPointPositions = {28, 45, 57, 74};

// Writes the 75-column line of a table: the label values (one or two), then each value with
// its share of its total.
void WriteStatLine(ReportText& file, std::string_view format,
                   std::initializer_list<FormatArg> labels, const std::array<Share, 4>& shares);

inline constexpr std::string_view kAreaHeading =
    "     AreaName     Import                       Export";
inline constexpr std::string_view kSystemHeading =
    "System            Import                       Export";
inline constexpr std::string_view kColumnHeading =
    "                  Count   %   Size         %   Count   %   Size         %";
inline constexpr std::string_view kRuler =
    "---------------------------------------------------------------------------";

}  // namespace talvek

#endif  // TALVEK_REPORT_LINE_FORMAT_H_

#include "report/line_format.h"

#include <cmath>
#include <vector>

namespace talvek {

TenthsPercentValue TenthsPercent(int64_t part, int64_t total) {
  if (total == 0) return 0;
  // The quotient first, then the scale: the rounding of halves depends on it.
  const double quotient = static_cast<double>(part) / static_cast<double>(total);
  return static_cast<TenthsPercentValue>(std::round(quotient * 1000.0));
}

std::string FormatLine(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  auto next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    size_t j = i + 1;
    const bool left = j < format.size() && format[j] == '-';
    if (left) ++j;
    size_t width = 0;
    bool has_width = false;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      width = width * 10 + static_cast<size_t>(format[j] - '0');
      has_width = true;
      ++j;
    }
    if (j >= format.size() || (format[j] != 'd' && format[j] != 's') || next == args.end()) {
      out += format[i++];  // not a directive: copied as it stands
      continue;
    }
    std::string value;
    if (const auto* number = std::get_if<int64_t>(&*next)) {
      value = std::to_string(*number);
    } else {
      value = std::string(std::get<std::string_view>(*next));
    }
    ++next;
    if (has_width) {
      if (value.size() > width) {
        value = left ? value.substr(0, width) : value.substr(value.size() - width);
      } else if (left) {
        value.append(width - value.size(), ' ');
      } else {
        value.insert(0, width - value.size(), ' ');
      }
    }
    out += value;
    i = j + 1;
  }
  return out;
}

void InsertDecimalPoint(std::string& line, size_t position) {
  if (position < 2 || position - 1 > line.size()) return;
  if (line[position - 2] == ' ') line[position - 2] = '0';
  line.insert(position - 1, 1, '.');
}

std::string AddressText(const NodeAddress& address) {
  if (address.Point == 0) {
    return FormatLine("%d:%d/%d",
                      {int64_t{address.Zone}, int64_t{address.Net}, int64_t{address.Node}});
  }
  return FormatLine("%d:%d/%d.%d", {int64_t{address.Zone}, int64_t{address.Net},
                                    int64_t{address.Node}, int64_t{address.Point}});
}

std::string FormatStatLine(std::string_view format, std::initializer_list<FormatArg> labels,
                           const std::array<Share, 4>& shares) {
  std::vector<FormatArg> args(labels);
  for (const Share& share : shares) {
    args.emplace_back(share.value);
    args.emplace_back(int64_t{TenthsPercent(share.value, share.total)});
  }
  std::string line = FormatLine(format, args);
  for (size_t position : kPointPositions) InsertDecimalPoint(line, position);
  return line;
}

}  // namespace talvek

#include "report/line_format.h"

#include <charconv>
#include <cmath>

namespace talvek {

TenthsPercentValue TenthsPercent(int64_t part, int64_t total) {
  if (total == 0) return 0;
  // The quotient first, then the scale: the rounding of halves depends on it.
  const double quotient = static_cast<double>(part) / static_cast<double>(total);
  return static_cast<TenthsPercentValue>(std::round(quotient * 1000.0));
}

namespace {

// Appends the value in a field of the width: blanks fill it, a longer value is cut to its
// last (right-aligned) or first (left-aligned) characters.
void AppendField(std::string& out, std::string_view value, bool left, bool has_width,
                 size_t width) {
  if (!has_width) {
    out += value;
  } else if (value.size() >= width) {
    out += left ? value.substr(0, width) : value.substr(value.size() - width);
  } else if (left) {
    out += value;
    out.append(width - value.size(), ' ');
  } else {
    out.append(width - value.size(), ' ');
    out += value;
  }
}

}  // namespace

std::string FormatLine(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(80);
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
    if (const auto* number = std::get_if<int64_t>(&*next)) {
      char digits[24];
      const auto result = std::to_chars(digits, digits + sizeof digits, *number);
      AppendField(out, std::string_view(digits, static_cast<size_t>(result.ptr - digits)), left,
                  has_width, width);
    } else {
      AppendField(out, std::get<std::string_view>(*next), left, has_width, width);
    }
    ++next;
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
  std::array<FormatArg, 10> args;
  size_t n = 0;
  for (const FormatArg& label : labels) {
    if (n < 2) args[n++] = label;
  }
  for (const Share& share : shares) {
    args[n++] = share.value;
    args[n++] = int64_t{TenthsPercent(share.value, share.total)};
  }
  std::string line = FormatLine(format, std::span<const FormatArg>(args.data(), n));
  for (size_t position : kPointPositions) InsertDecimalPoint(line, position);
  return line;
}

}  // namespace talvek

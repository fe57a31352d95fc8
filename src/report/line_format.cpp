#include "report/line_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace talvek {

TenthsPercentValue TenthsPercent(int64_t part, int64_t total) {
  if (total == 0) return 0;
  // The quotient first, then the scale: the rounding of halves depends on it.
  const double quotient = static_cast<double>(part) / static_cast<double>(total);
  return static_cast<TenthsPercentValue>(std::round(quotient * 1000.0));
}

namespace {

// Writes the last digits of value, at most room of them, so that they end at end; returns
// where they begin. Two digits at a time: the report is mostly numbers.
char* PutDigits(char* end, uint64_t value, size_t room) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = end;
  while (value >= 10 && room >= 2) {
    const char* pair = kPairs + 2 * (value % 100);
    value /= 100;
    *--p = pair[1];
    *--p = pair[0];
    room -= 2;
    if (value == 0) return p;
  }
  if (room == 0) return p;
  *--p = static_cast<char>('0' + value % 10);
  return p;
}

// A line under composition. The report has thousands of lines and growing a string piece by
// piece cost more than the rest of composing them, so the characters go into a buffer on the
// stack; only a line longer than that (none of the report's is) goes on in a string.
class LineBuilder {
 public:
  void Append(const char* text, size_t count) {
    if (count > kSize - length_) {
      Spill();
      long_.append(text, count);
      return;
    }
    std::memcpy(buffer_ + length_, text, count);
    length_ += count;
  }
  void AppendBlanks(size_t count) {
    if (count > kSize - length_) {
      Spill();
      long_.append(count, ' ');
      return;
    }
    std::memset(buffer_ + length_, ' ', count);
    length_ += count;
  }
  // The value in a field of the width: blanks fill it, a longer value is cut to its last
  // (right-aligned) or first (left-aligned) characters.
  void AppendField(std::string_view value, bool left, bool has_width, size_t width) {
    if (!has_width) {
      Append(value.data(), value.size());
    } else if (value.size() >= width) {
      Append(value.data() + (left ? 0 : value.size() - width), width);
    } else if (left) {
      Append(value.data(), value.size());
      AppendBlanks(width - value.size());
    } else {
      AppendBlanks(width - value.size());
      Append(value.data(), value.size());
    }
  }
  // Room for count characters at the end, or null when the buffer has not that much left.
  char* Extend(size_t count) {
    if (!long_.empty() || count > kSize - length_) return nullptr;
    char* at = buffer_ + length_;
    length_ += count;
    return at;
  }
  // Puts "." at the 1-based position, turning a blank in front of it into "0".
  void InsertDecimalPoint(size_t position) {
    if (!long_.empty() || length_ == kSize) {
      Spill();
      talvek::InsertDecimalPoint(long_, position);
      return;
    }
    if (position < 2 || position - 1 > length_) return;
    char* at = buffer_ + position - 1;
    if (at[-1] == ' ') at[-1] = '0';
    std::memmove(at + 1, at, length_ - (position - 1));
    *at = '.';
    ++length_;
  }
  std::string_view View() {
    if (long_.empty()) return {buffer_, length_};
    Spill();
    return long_;
  }
  std::string Take() {
    std::string line;
    line.reserve(long_.size() + length_);
    line.append(long_).append(buffer_, length_);
    return line;
  }

 private:
  static constexpr size_t kSize = 192;

  void Spill() {
    long_.append(buffer_, length_);
    length_ = 0;
  }

  char buffer_[kSize];
  size_t length_ = 0;
  std::string long_;
};

// A format cut once into its literal runs and directives: the report uses a few formats
// thousands of times each.
class ParsedFormat {
 public:
  explicit ParsedFormat(std::string_view format) : format_(format) {
    size_t i = 0;
    while (i < format.size()) {
      size_t run = i;
      while (run < format.size() && format[run] != '%') ++run;
      size_t j = run + 1;
      const bool left = j < format.size() && format[j] == '-';
      if (left) ++j;
      size_t width = 0;
      bool has_width = false;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        width = width * 10 + static_cast<size_t>(format[j] - '0');
        has_width = true;
        ++j;
      }
      if (run < format.size() && (j >= format.size() || (format[j] != 'd' && format[j] != 's'))) {
        ++run;  // not a directive: the "%" is text, and so is what follows it
        pieces_.push_back({i, run, 0, false, false, false, 0});
        i = run;
        continue;
      }
      const size_t end = run < format.size() ? j + 1 : run;
      pieces_.push_back({i, run, end, run < format.size(), left, has_width, width});
      i = end;
    }
    MakeLayout();
  }

  const std::string& format() const { return format_; }

  void Render(std::span<const FormatArg> args, LineBuilder& out) const {
    if (fixed_ && args.size() >= fields_.size()) {
      if (char* line = out.Extend(layout_.size())) return RenderFixed(args, line);
    }
    auto next = args.begin();
    for (const Piece& p : pieces_) {
      out.Append(format_.data() + p.begin, p.directive - p.begin);
      if (!p.has_directive) continue;
      if (next == args.end()) {
        // No value left: the directive is copied as it stands.
        out.Append(format_.data() + p.directive, p.end - p.directive);
        continue;
      }
      if (const auto* number = std::get_if<int64_t>(&*next)) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, *number);
        out.AppendField(std::string_view(digits, static_cast<size_t>(result.ptr - digits)), p.left,
                        p.has_width, p.width);
      } else {
        out.AppendField(std::get<std::string_view>(*next), p.left, p.has_width, p.width);
      }
      ++next;
    }
  }

 private:
  // Every directive of a width gives exactly that many characters, so a format whose
  // directives all have one lays out the same line whatever the values: its text with the
  // fields blank, each value then written into its field.
  static constexpr size_t kMaxLayout = 256;  // a longer line is rendered piece by piece

  struct Field {
    size_t offset;
    size_t width;
    bool left;
  };

  void MakeLayout() {
    for (const Piece& p : pieces_) {
      layout_.append(format_, p.begin, p.directive - p.begin);
      if (!p.has_directive) continue;
      if (!p.has_width || p.width > kMaxLayout) return;
      fields_.push_back({layout_.size(), p.width, p.left});
      layout_.append(p.width, ' ');
    }
    fixed_ = layout_.size() <= kMaxLayout;
  }

  void RenderFixed(std::span<const FormatArg> args, char* line) const {
    std::memcpy(line, layout_.data(), layout_.size());
    for (size_t k = 0; k < fields_.size(); ++k) {
      const Field& f = fields_[k];
      char* field = line + f.offset;
      if (const auto* number = std::get_if<int64_t>(&args[k]); number != nullptr && !f.left) {
        const int64_t value = *number;
        char* digits = PutDigits(
            field + f.width,
            value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), f.width);
        if (value < 0 && digits != field) digits[-1] = '-';
      } else if (number != nullptr) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, *number);
        std::memcpy(field, digits, std::min(f.width, static_cast<size_t>(result.ptr - digits)));
      } else {
        const std::string_view text = std::get<std::string_view>(args[k]);
        const size_t count = std::min(f.width, text.size());
        std::memcpy(f.left ? field : field + f.width - count,
                    text.data() + (f.left ? 0 : text.size() - count), count);
      }
    }
  }

  // Text from begin to directive, then (when there is one) the directive up to end.
  struct Piece {
    size_t begin;
    size_t directive;
    size_t end;
    bool has_directive;
    bool left;
    bool has_width;
    size_t width;
  };

  std::string format_;
  std::vector<Piece> pieces_;
  bool fixed_ = false;
  std::string layout_;
  std::vector<Field> fields_;
};

// The format parsed before; null when it is new and the cache is full.
const ParsedFormat* Cached(std::string_view format) {
  static constexpr size_t kCacheSize = 32;
  static std::vector<std::unique_ptr<ParsedFormat>> cache;
  for (const auto& parsed : cache) {
    if (parsed->format() == format) return parsed.get();
  }
  if (cache.size() == kCacheSize) return nullptr;
  cache.push_back(std::make_unique<ParsedFormat>(format));
  return cache.back().get();
}

void Render(std::string_view format, std::span<const FormatArg> args, LineBuilder& out) {
  if (const ParsedFormat* parsed = Cached(format)) {
    parsed->Render(args, out);
  } else {
    ParsedFormat(format).Render(args, out);
  }
}

}  // namespace

std::string FormatLine(std::string_view format, std::span<const FormatArg> args) {
  LineBuilder out;
  Render(format, args, out);
  return out.Take();
}

void InsertDecimalPoint(std::string& line, size_t position) {
  if (position < 2 || position - 1 > line.size()) return;
  if (line[position - 2] == ' ') line[position - 2] = '0';
  line.insert(position - 1, 1, '.');
}

std::string AddressText(const NodeAddress& address) {
  // Written from the end, with a number's digits: one for every system of the report.
  char text[24];
  char* p = text + sizeof text;
  if (address.Point != 0) {
    p = PutDigits(p, address.Point, 5);
    *--p = '.';
  }
  p = PutDigits(p, address.Node, 5);
  *--p = '/';
  p = PutDigits(p, address.Net, 5);
  *--p = ':';
  p = PutDigits(p, address.Zone, 5);
  return std::string(p, static_cast<size_t>(text + sizeof text - p));
}

void WriteStatLine(ReportText& file, std::string_view format,
                   std::initializer_list<FormatArg> labels, const std::array<Share, 4>& shares) {
  std::array<FormatArg, 10> args;
  size_t n = 0;
  for (const FormatArg& label : labels) {
    if (n < 2) args[n++] = label;
  }
  for (const Share& share : shares) {
    args[n++] = share.value;
    args[n++] = int64_t{TenthsPercent(share.value, share.total)};
  }
  LineBuilder out;
  Render(format, std::span<const FormatArg>(args.data(), n), out);
  for (size_t position : kPointPositions) out.InsertDecimalPoint(position);
  file.WriteLine(out.View());
}

}  // namespace talvek

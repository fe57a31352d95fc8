#include "report/line_format.h"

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
  // The line, with room for extra characters to be inserted without growing it.
  std::string Take(size_t extra = 0) {
    std::string line;
    line.reserve(long_.size() + length_ + extra);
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
  }

  const std::string& format() const { return format_; }

  void Render(std::span<const FormatArg> args, LineBuilder& out) const {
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
  LineBuilder out;
  Render(format, std::span<const FormatArg>(args.data(), n), out);
  std::string line = out.Take(kPointPositions.size());
  for (size_t position : kPointPositions) InsertDecimalPoint(line, position);
  return line;
}

}  // namespace talvek

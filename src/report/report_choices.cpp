#include "report/report_choices.h"

#include <limits>

namespace talvek {
namespace {

template <typename Enum, size_t kCount>
std::optional<Enum> FindName(const std::string_view (&names)[kCount], std::string_view name) {
  for (size_t i = 0; i < kCount; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<SectionSet> ParseSections(std::string_view list) {
  SectionSet set;
  while (true) {
    const size_t comma = list.find(',');
    const std::optional<SectionId> id = FindName<SectionId>(kSectionNames, list.substr(0, comma));
    if (!id) return std::nullopt;
    set = set.With(*id);
    if (comma == std::string_view::npos) return set;
    list.remove_prefix(comma + 1);
  }
}

std::optional<SortKey> ParseSortKey(std::string_view name) {
  return FindName<SortKey>(kSortNames, name);
}

std::optional<SizeUnits> ParseUnits(std::string_view name) {
  return FindName<SizeUnits>(kUnitNames, name);
}

std::optional<int64_t> ParseTop(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return std::nullopt;
  return value;
}

}  // namespace talvek

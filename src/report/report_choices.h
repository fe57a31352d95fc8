// What a reader may choose of the report: its sections, the order of the rows, how many rows a
// table shows and the unit of its sizes. The names are those of the command line.
#ifndef TALVEK_REPORT_REPORT_CHOICES_H_
#define TALVEK_REPORT_REPORT_CHOICES_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace talvek {

// In the report's order.
enum class SectionId : uint8_t { kAreas, kUnknown, kIdle, kSystems, kLinks };
inline constexpr std::string_view kSectionNames[] = {"areas", "unknown", "idle", "systems",
                                                     "links"};

class SectionSet {
 public:
  static constexpr SectionSet Default() {
    return SectionSet()
        .With(SectionId::kAreas)
        .With(SectionId::kUnknown)
        .With(SectionId::kIdle)
        .With(SectionId::kSystems);
  }
  constexpr SectionSet With(SectionId id) const {
    SectionSet set = *this;
    set.bits_ |= Bit(id);
    return set;
  }
  constexpr bool Has(SectionId id) const { return (bits_ & Bit(id)) != 0; }
  constexpr bool operator==(const SectionSet&) const = default;

 private:
  static constexpr uint8_t Bit(SectionId id) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(id));
  }
  uint8_t bits_ = 0;
};

// The order of a table's rows: the tables' own (by name or address), or most first by a
// figure, ties in the tables' order.
enum class SortKey : uint8_t {
  kName,
  kTraffic,  // import plus export bytes
  kImport,   // import bytes
  kExport,   // export bytes
  kCount,    // import plus export count
};
inline constexpr std::string_view kSortNames[] = {"name", "traffic", "import", "export", "count"};

enum class SizeUnits : uint8_t {
  kKilobytes,  // every size in whole kilobytes
  kAuto,       // the largest of k, M, G and T in which the size is at least 1
};
inline constexpr std::string_view kUnitNames[] = {"k", "auto"};

struct ReportChoices {
  SectionSet sections = SectionSet::Default();
  bool links = false;           // --links: the links section besides those chosen
  std::optional<SortKey> sort;  // none: by name, or with a top by traffic
  std::optional<int64_t> top;   // the rows a table shows; none: all
  SizeUnits units = SizeUnits::kKilobytes;

  SectionSet Sections() const { return links ? sections.With(SectionId::kLinks) : sections; }
  SortKey Order() const { return sort.value_or(top ? SortKey::kTraffic : SortKey::kName); }
};

// None for a value that is not one of the names; a list of sections holds at least one, each
// known, separated by commas.
std::optional<SectionSet> ParseSections(std::string_view list);
std::optional<SortKey> ParseSortKey(std::string_view name);
std::optional<SizeUnits> ParseUnits(std::string_view name);
// A whole number of rows from 1 on, in decimal digits only.
std::optional<int64_t> ParseTop(std::string_view digits);

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_CHOICES_H_

#include "report/report_choices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talvek {
namespace {

SectionSet Of(std::initializer_list<SectionId> ids) {
  SectionSet set;
  for (const SectionId id : ids) set = set.With(id);
  return set;
}

TEST(ReportChoicesTest, SectionLists) {
  using S = SectionId;
  const struct {
    const char* list;
    std::optional<SectionSet> sections;
  } cases[] = {
      {"areas", Of({S::kAreas})},
      {"links,areas", Of({S::kAreas, S::kLinks})},
      {"systems,idle,unknown,areas", SectionSet::Default()},
      {"areas,areas", Of({S::kAreas})},
      {"areas,unknown,idle,systems,links", SectionSet::Default().With(S::kLinks)},
      {"", std::nullopt},
      {"areas,", std::nullopt},
      {",areas", std::nullopt},
      {"areas,foo", std::nullopt},
      {"Areas", std::nullopt},
      {"areas ,idle", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSections(c.list), c.sections) << c.list;
}

TEST(ReportChoicesTest, KeysUnitsAndTop) {
  EXPECT_EQ(ParseSortKey("name"), SortKey::kName);
  EXPECT_EQ(ParseSortKey("traffic"), SortKey::kTraffic);
  EXPECT_EQ(ParseSortKey("import"), SortKey::kImport);
  EXPECT_EQ(ParseSortKey("export"), SortKey::kExport);
  EXPECT_EQ(ParseSortKey("count"), SortKey::kCount);
  for (const char* bad : {"size", "", "Traffic", "names"})
    EXPECT_EQ(ParseSortKey(bad), std::nullopt);
  EXPECT_EQ(ParseUnits("k"), SizeUnits::kKilobytes);
  EXPECT_EQ(ParseUnits("auto"), SizeUnits::kAuto);
  for (const char* bad : {"K", "M", "", "Auto"}) EXPECT_EQ(ParseUnits(bad), std::nullopt);
  const struct {
    const char* digits;
    std::optional<int64_t> top;
  } tops[] = {
      {"1", 1},
      {"20", 20},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"-3", std::nullopt},
      {"+3", std::nullopt},
      {"3 ", std::nullopt},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : tops) EXPECT_EQ(ParseTop(c.digits), c.top) << c.digits;
}

TEST(ReportChoicesTest, TheOrderOfRows) {
  ReportChoices choices;
  EXPECT_EQ(choices.Order(), SortKey::kName);
  choices.top = 5;  // the busiest, unless an order is asked for
  EXPECT_EQ(choices.Order(), SortKey::kTraffic);
  choices.sort = SortKey::kName;
  EXPECT_EQ(choices.Order(), SortKey::kName);
  EXPECT_FALSE(choices.Sections().Has(SectionId::kLinks));
  choices.links = true;
  EXPECT_TRUE(choices.Sections().Has(SectionId::kLinks));
}

}  // namespace
}  // namespace talvek

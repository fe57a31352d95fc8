#include "report/text_columns.h"

#include <gtest/gtest.h>

#include "report/figure_columns.h"

namespace talvek {
namespace {

TEST(TextColumnsTest, HeadingsComeFromTheColumns) {
  const std::string_view count_line =
      "                  Count   %   Size         %   Count   %   Size         %";
  const Headings areas = HeadingsOf(kAreaColumns);
  EXPECT_EQ(areas.titles, "     AreaName     Import                       Export");
  EXPECT_EQ(areas.subtitles, count_line);
  EXPECT_EQ(areas.ruler, std::string(75, '-'));

  const Headings systems = HeadingsOf(kSystemColumns);
  EXPECT_EQ(systems.titles, "System            Import                       Export");
  EXPECT_EQ(systems.subtitles, count_line);
  EXPECT_EQ(systems.ruler, std::string(75, '-'));

  // The heading is one character wider than the lines under it; the ruler spans both.
  const Headings no_traffic = HeadingsOf(kNoTrafficColumns);
  EXPECT_EQ(no_traffic.titles, "     AreaName     First import  Last import");
  EXPECT_EQ(no_traffic.subtitles, "");
  EXPECT_EQ(no_traffic.ruler, std::string(43, '-'));
}

}  // namespace
}  // namespace talvek

#include "report/text_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace talvek {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  EXPECT_EQ(begin, text.size()) << "a line without its line end";
  return lines;
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// A table of the given rows, each with its shares of the totals, and its total line.
template <typename Label>
StatTable<Label> TableOf(std::vector<std::pair<Label, Flow>> entries, int64_t active_count,
                         const Flow& totals) {
  StatTable<Label> table;
  for (const auto& [label, figures] : entries) {
    table.rows.push_back({label, figures, Shares::Of(figures, totals)});
  }
  table.total = {active_count, totals, Shares::Of(totals, totals)};
  return table;
}

// The lines between the two rulers, then the total line.
template <typename Label>
std::vector<std::string> BodyOf(const StatTable<Label>& table) {
  ReportText file;
  WriteStatTable(file, table);
  std::vector<std::string> lines = LinesOf(file.text());
  EXPECT_GE(lines.size(), 8u);
  lines.erase(lines.end() - 2, lines.end());      // the two empty lines
  lines.erase(lines.end() - 2);                   // the second ruler
  lines.erase(lines.begin(), lines.begin() + 3);  // the headings and the first ruler
  return lines;
}

TEST(TextWriterTest, TheWorkedLines) {
  const auto areas = TableOf<std::string_view>({{"NEWFILES", Flow::Of({1, 617}, {5, 3085})}}, 3,
                                               Flow::Of({8, 1234}, {40, 5000}));
  EXPECT_EQ(BodyOf(areas),
            (std::vector<std::string>{
                "     NEWFILES         1  12.5       617k  50.0     5  12.5      3085k  61.7",
                "   3 Total            8 100.0      1234k 100.0    40 100.0      5000k 100.0"}));

  const auto systems = TableOf<NodeAddress>(
      {{NodeAddress(1, 234, 56, 7), Flow::Of({2, 0}, {0, 0})}}, 1, Flow::Of({8, 1234}, {0, 0}));
  EXPECT_EQ(BodyOf(systems),
            (std::vector<std::string>{
                "1:234/56.7            2  25.0         0k   0.0     0   0.0         0k   0.0",
                "   1 Total            8 100.0      1234k 100.0     0   0.0         0k   0.0"}));
}

TEST(TextWriterTest, SharesInTenths) {
  const struct {
    TenthsPercentValue tenths;
    const char* printed;
  } cases[] = {
      {333, " 33.3"}, {667, " 66.7"}, {125, " 12.5"}, {63, "  6.3"},   {5, "  0.5"},
      {1, "  0.1"},   {999, " 99.9"}, {0, "  0.0"},   {1000, "100.0"}, {1001, "100.1"},
  };
  for (const auto& c : cases) {
    AreaRows table;
    table.rows.push_back({"A", {}, {c.tenths, c.tenths, c.tenths, c.tenths}});
    const std::string line = BodyOf(table)[0];
    ASSERT_EQ(line.size(), 75u);
    // Columns 25-29, 42-46, 54-58 and 71-75.
    for (size_t start : {25, 42, 54, 71}) EXPECT_EQ(line.substr(start - 1, 5), c.printed);
  }
}

TEST(TextWriterTest, AWideValueIsWrittenWholeAndMovesTheRestOfItsLine) {
  const auto lines = BodyOf(
      TableOf<std::string_view>({{"BUSY", Flow::Of({150000, 150000}, {600000, 600000})},
                                 {"HUGE", Flow::Of({2400, 10066329600}, {2400, 10066329600})},
                                 {"QUIET", Flow::Of({0, 0}, {1, 0})}},
                                12345, Flow::Of({150000, 150000}, {600000, 600000})));
  EXPECT_EQ(lines[0],
            "     BUSY         150000 100.0    150000k 100.0 600000 100.0    600000k 100.0");
  // Shares too: these figures lie beyond the totals they are shares of.
  EXPECT_EQ(
      lines[1],
      "     HUGE          2400   1.6 10066329600k 6710886.4  2400   0.4 10066329600k 1677721.6");
  EXPECT_EQ(lines[2],
            "     QUIET            0   0.0         0k   0.0     1   0.0         0k   0.0");
  EXPECT_EQ(lines[3],
            "12345 Total        150000 100.0    150000k 100.0 600000 100.0    600000k 100.0");

  const auto systems = BodyOf(TableOf<NodeAddress>(
      {{NodeAddress(65535, 65535, 65535, 65535), Flow::Of({123456, 1234567890}, {0, 0})},
       {NodeAddress(65535, 65535, 65535, 0), Flow::Of({1, 1}, {0, 0})}},
      2, Flow::Of({123456, 1234567890}, {0, 0})));
  EXPECT_EQ(systems[0],
            "65535:65535/65535.65535 123456 100.0 1234567890k 100.0     0   0.0         0k   0.0");
  EXPECT_EQ(systems[1],
            "65535:65535/65535     1   0.0         1k   0.0     0   0.0         0k   0.0");
}

TEST(TextWriterTest, SizesInTheLargestUnitOfAtLeastOne) {
  const struct {
    int64_t kilobytes;
    const char* printed;  // columns 31 to 40, for the values that fit
  } cases[] = {
      {0, "        0k"},          {812, "      812k"},         {1023, "     1023k"},
      {1024, "      1.0M"},       {1279, "      1.2M"},        {1280, "      1.3M"},  // 1.25
      {5536, "      5.4M"},       {1048524, "   1023.9M"},     {1048525, "      1.0G"},
      {1073741824, "      1.0T"}, {22866717573, "     21.3T"}, {1099511627776, "   1024.0T"},
  };
  for (const auto& c : cases) {
    AreaRows table;
    table.rows.push_back({"A", Flow::Of({1, c.kilobytes}, {1, c.kilobytes}), {}});
    ReportText file;
    WriteStatTable(file, table, SizeUnits::kAuto);
    const std::string line = LinesOf(file.text()).at(3);
    ASSERT_EQ(line.size(), 75u) << c.kilobytes;
    EXPECT_EQ(line.substr(30, 10), c.printed) << c.kilobytes;
    EXPECT_EQ(line.substr(59, 10), c.printed) << c.kilobytes;
  }
  // The widest: written whole, the rest of the line moved right.
  AreaRows table;
  table.rows.push_back({"A", Flow::Of({1, INT64_MAX}, {0, 0}), {}});
  ReportText file;
  WriteStatTable(file, table, SizeUnits::kAuto);
  EXPECT_EQ(LinesOf(file.text()).at(3),
            "     A                1   0.0 8589934592.0T   0.0     0   0.0         0k   0.0");
}

TEST(TextWriterTest, TheRowsLeftOutInTheNameColumn) {
  AreaRows areas =
      TableOf<std::string_view>({{"A", Flow::Of({1, 1}, {0, 0})}}, 5, Flow::Of({5, 5}, {0, 0}));
  areas.left_out = 4;
  EXPECT_EQ(BodyOf(areas),
            (std::vector<std::string>{
                "     A                1  20.0         1k  20.0     0   0.0         0k   0.0",
                "     and 4 more",
                "   5 Total            5 100.0         5k 100.0     0   0.0         0k   0.0"}));
  SystemRows systems;
  systems.left_out = 12345;
  EXPECT_EQ(BodyOf(systems)[0], "and 12345 more");
}

TEST(TextWriterTest, TheWidestValuesThatFitAndTheNarrowestThatDoNot) {
  AreaRows table;
  table.rows.push_back(
      {"EDGE", Flow::Of({99999, 999999999}, {100000, 1000000000}), {9999, 10000, 0, 1000}});
  EXPECT_EQ(BodyOf(table)[0],
            "     EDGE         99999 999.9 999999999k 1000.0 100000   0.0 1000000000k 100.0");
}

TEST(TextWriterTest, TheWidestRowThatFitsAndANameOneLonger) {
  AreaRows table;
  table.rows.push_back(
      {"TWELVELETTER", Flow::Of({99999, 999999999}, {99999, 999999999}), {1000, 1000, 0, 1000}});
  table.rows.push_back({"THIRTEENCHARS", Flow::Of({1, 1}, {1, 1}), {}});
  const std::vector<std::string> lines = BodyOf(table);
  EXPECT_EQ(lines[0],
            "     TWELVELETTER 99999 100.0 999999999k 100.0 99999   0.0 999999999k 100.0");
  EXPECT_EQ(lines[1],
            "     THIRTEENCHARS     1   0.0         1k   0.0     1   0.0         1k   0.0");
}

TEST(TextWriterTest, ALabelLongerThanAnyLineSoFar) {
  const std::string name(300, 'N');
  const auto lines = BodyOf(
      TableOf<std::string_view>({{name, Flow::Of({1, 1}, {0, 0})}, {"A", Flow::Of({1, 1}, {0, 0})}},
                                2, Flow::Of({2, 2}, {0, 0})));
  EXPECT_EQ(lines[0],
            "     " + name + "     1  50.0         1k  50.0     0   0.0         0k   0.0");
  EXPECT_EQ(lines[1],
            "     A                1  50.0         1k  50.0     0   0.0         0k   0.0");
}

TEST(TextWriterTest, WholeAreaTables) {
  const auto known = TableOf<std::string_view>({{"A", Flow::Of({1, 10}, {0, 0})},
                                                {"B", Flow::Of({1, 10}, {0, 0})},
                                                {"C", Flow::Of({2, 20}, {0, 0})}},
                                               3, Flow::Of({4, 40}, {0, 0}));
  const auto unknown = TableOf<std::string_view>({{"LOST", Flow::Of({5, 50}, {0, 0})}}, 1,
                                                 Flow::Of({5, 50}, {0, 0}));
  ReportText file;
  WriteStatTable(file, known);
  WriteStatTable(file, unknown);
  const std::string ruler(75, '-');
  EXPECT_EQ(
      file.text(),
      Lines({"     AreaName     Import                       Export",
             "                  Count   %   Size         %   Count   %   Size         %", ruler,
             "     A                1  25.0        10k  25.0     0   0.0         0k   0.0",
             "     B                1  25.0        10k  25.0     0   0.0         0k   0.0",
             "     C                2  50.0        20k  50.0     0   0.0         0k   0.0", ruler,
             "   3 Total            4 100.0        40k 100.0     0   0.0         0k   0.0", "", "",
             "     AreaName     Import                       Export",
             "                  Count   %   Size         %   Count   %   Size         %", ruler,
             "     LOST             5 100.0        50k 100.0     0   0.0         0k   0.0", ruler,
             "   1 Total            5 100.0        50k 100.0     0   0.0         0k   0.0", "",
             ""}));
}

TEST(TextWriterTest, ThreeSystemsOfOneEntry) {
  const auto systems =
      TableOf<NodeAddress>({{NodeAddress(1, 234, 56, 0), Flow::Of({1, 10}, {0, 0})},
                            {NodeAddress(1, 234, 56, 7), Flow::Of({0, 0}, {1, 10})},
                            {NodeAddress(1, 234, 57, 0), Flow::Of({0, 0}, {1, 10})}},
                           3, Flow::Of({1, 10}, {2, 20}));
  ReportText file;
  WriteStatTable(file, systems);
  const std::string ruler(75, '-');
  EXPECT_EQ(
      file.text(),
      Lines({"System            Import                       Export",
             "                  Count   %   Size         %   Count   %   Size         %", ruler,
             "1:234/56              1 100.0        10k 100.0     0   0.0         0k   0.0",
             "1:234/56.7            0   0.0         0k   0.0     1  50.0        10k  50.0",
             "1:234/57              0   0.0         0k   0.0     1  50.0        10k  50.0", ruler,
             "   3 Total            1 100.0        10k 100.0     2 100.0        20k 100.0", "",
             ""}));
}

TEST(TextWriterTest, NoTrafficList) {
  const DayNumber first = DateToDayNumber(1, 2, 1995);
  const DayNumber last = DateToDayNumber(28, 9, 1995);
  ReportText file;
  WriteNoTraffic(file, {{"HALF", kNoDate, last}, {"NEVER", 0, 0}, {"NEWFILES", first, last}});
  EXPECT_EQ(
      file.text(),
      Lines({"Areas with no traffic", "", "     AreaName     First import  Last import",
             std::string(43, '-'),
             std::string("     HALF") + std::string(9, ' ') + "  -  -    " + "    28-09-1995",
             "     NEVER        n/a           n/a", "     NEWFILES     01-02-1995    28-09-1995",
             std::string(43, '-'), "   3 Total", "", ""}));
}

TEST(TextWriterTest, NoTrafficListCounts) {
  const struct {
    size_t areas;
    std::string_view total;
  } cases[] = {{0, "   0 Total"}, {9999, "9999 Total"}, {12345, "12345 Total"}};
  for (const auto& c : cases) {
    ReportText file;
    WriteNoTraffic(file, std::vector<NoTrafficRow>(c.areas, NoTrafficRow{"A", 0, 0}));
    const std::vector<std::string> lines = LinesOf(file.text());
    ASSERT_EQ(lines.size(), c.areas + 8);
    EXPECT_EQ(lines[lines.size() - 3], c.total);
    if (c.areas > 0) {
      EXPECT_EQ(lines[4], "     A            n/a           n/a");
    }
  }
}

// A long table, composed whole and to a sink: the same text, the sink's in pieces of whole
// lines.
TEST(TextWriterTest, ATextInPiecesIsTheWholeText) {
  struct Pieces : DocumentSink {
    void Write(std::string_view piece) override { pieces.emplace_back(piece); }
    std::vector<std::string> pieces;
  } sink;
  AreaRows table;
  for (int64_t i = 0; i < 20000; ++i) {
    // Every fourth row too wide for its fields, so that both ways of writing a row are in it.
    const int64_t count = i % 4 == 0 ? 100000 + i : i;
    table.rows.push_back({"A", Flow::Of({count, 2 * i}, {i, 3 * i}), {}});
  }
  ReportText whole;
  WriteStatTable(whole, table);
  ReportText streamed(sink);
  WriteStatTable(streamed, table);
  streamed.Finish();
  ASSERT_GT(sink.pieces.size(), 2u);
  std::string joined;
  for (const std::string& piece : sink.pieces) {
    EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
    joined += piece;
  }
  EXPECT_EQ(joined, whole.text());
}

}  // namespace
}  // namespace talvek

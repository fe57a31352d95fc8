#include "report/area_report.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

AreaStat& Add(AreaTable& table, const std::string& name, int64_t imports, int64_t exports = 0,
              bool unknown = false) {
  auto area = std::make_unique<AreaStat>(name);
  area->ImportCount = imports;
  area->ImportSize = imports * 10;
  area->ExportCount = exports;
  area->ExportSize = exports * 10;
  area->Unknown = unknown;
  return table.Append(std::move(area));
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TEST(AreaReportTest, KnownAndUnknownTablesHaveTheirOwnTotals) {
  AreaTable table(8, 8);
  Add(table, "B", 1);
  Add(table, "A", 1);
  Add(table, "C", 2);
  Add(table, "QUIET", 0);
  Add(table, "LOST", 5, 0, true);
  ReportText known;
  PrintTable(known, table, false);
  EXPECT_EQ(known.text(),
            Lines({"     AreaName     Import                       Export",
                   "                  Count   %   Size         %   Count   %   Size         %",
                   std::string(75, '-'),
                   "     A                1  25.0        10k  25.0     0   0.0         0k   0.0",
                   "     B                1  25.0        10k  25.0     0   0.0         0k   0.0",
                   "     C                2  50.0        20k  50.0     0   0.0         0k   0.0",
                   std::string(75, '-'),
                   "   3 Total            4 100.0        40k 100.0     0   0.0         0k   0.0",
                   "", ""}));
  ReportText unknown;
  PrintTable(unknown, table, true);
  EXPECT_NE(unknown.text().find(
                "     LOST             5 100.0        50k 100.0     0   0.0         0k   0.0\r\n"),
            std::string::npos);
  EXPECT_NE(unknown.text().find("\r\n   1 Total            5 100.0"), std::string::npos);
}

TEST(AreaReportTest, NothingWithoutTraffic) {
  AreaTable table(8, 8);
  Add(table, "QUIET", 0);
  ReportText file;
  PrintTable(file, table, false);
  PrintTable(file, table, true);
  EXPECT_EQ(file.text(), "");
}

TEST(AreaReportTest, ZeroKilobyteImportsCount) {
  AreaTable table(8, 8);
  Add(table, "SMALL", 2).ImportSize = 0;
  ReportText file;
  PrintTable(file, table, false);
  EXPECT_NE(file.text().find(
                "     SMALL            2 100.0         0k   0.0     0   0.0         0k   0.0\r\n"),
            std::string::npos);
}

TEST(AreaReportTest, NoTrafficList) {
  AreaTable table(8, 8);
  AreaStat& dated = Add(table, "NEWFILES", 0);
  dated.FirstImport = DateToDayNumber(1, 2, 1995);
  dated.LastImport = DateToDayNumber(28, 9, 1995);
  Add(table, "NEVER", 0);
  AreaStat& half = Add(table, "HALF", 0);
  half.FirstImport = kNoDate;
  half.LastImport = DateToDayNumber(28, 9, 1995);
  Add(table, "BUSY", 0, 1);
  ReportText file;
  PrintNoTraffic(file, table);
  EXPECT_EQ(
      file.text(),
      Lines({"Areas with no traffic", "", "     AreaName     First import  Last import",
             std::string(43, '-'),
             std::string("     HALF") + std::string(9, ' ') + "  -  -    " + "    28-09-1995",
             "     NEVER        n/a           n/a", "     NEWFILES     01-02-1995    28-09-1995",
             std::string(43, '-'), "   3 Total", "", ""}));
}

TEST(AreaReportTest, EmptyNoTrafficListIsStillWritten) {
  AreaTable table(8, 8);
  ReportText file;
  PrintNoTraffic(file, table);
  EXPECT_EQ(file.text(),
            Lines({"Areas with no traffic", "", "     AreaName     First import  Last import",
                   std::string(43, '-'), std::string(43, '-'), "   0 Total", "", ""}));
}

}  // namespace
}  // namespace talvek

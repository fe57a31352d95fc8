// Figures wider than their columns, on histories a busy hub can have: each is printed whole and
// moves the rest of its line right, while every line whose figures fit stays as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allfix_writer.h"
#include "run_talvek.h"
#include "testing/history_entry.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

const aw::Date kDay{1, 6, 2020};
constexpr const char* kYear = "/D01-01-2020,31-12-2020";

aw::HistoryEntry Transfer(const std::string& area, uint32_t bytes, aw::Address origin,
                          std::vector<aw::Address> destinations) {
  return Entry(area, kDay, bytes, origin, std::move(destinations));
}

class WideFiguresTest : public ::testing::Test {
 protected:
  void Write(const std::vector<std::string>& areas, const std::vector<aw::HistoryEntry>& entries) {
    std::string error;
    ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), areas, aw::kRecord431, entries, error))
        << error;
  }
  // The report of the interval, from a run that must succeed.
  std::string Report(const std::string& interval) {
    const std::string report = out_.File("talvek.rep");
    const RunResult r = RunTalvek({"-P" + data_.path(), interval, "/O", ReportArg(report)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFileBytes(report);
  }

  TempDir data_;
  TempDir out_;
};

TEST_F(WideFiguresTest, AnAreaOfMoreThan99999Imports) {
  // 150,000 files of 1k, each sent on to four systems: 600,000 exports.
  std::vector<aw::HistoryEntry> entries(
      150000, Transfer("BUSY", 1000, {1, 1, 1, 0},
                       {{1, 1, 2, 0}, {1, 1, 3, 0}, {1, 1, 4, 0}, {1, 1, 5, 0}}));
  entries.push_back(Transfer("QUIET", 2048, {2, 2, 1, 0}, {{2, 2, 2, 0}}));
  Write({"BUSY", "IDLE", "QUIET"}, entries);
  EXPECT_EQ(Report(kYear), Expected("wide-imports.rep"));
}

TEST_F(WideFiguresTest, TotalsOfMoreThanTenDigitsOfKilobytes) {
  // Files of 4 GiB: 1,200 of them give an area 5,033,164,800k, the two areas together
  // 10,066,329,600k.
  std::vector<aw::HistoryEntry> entries;
  for (const char* area : {"BIG1", "BIG2"}) {
    entries.insert(entries.end(), 1200, Transfer(area, 0xFFFFFFFF, {1, 1, 1, 0}, {{1, 1, 2, 0}}));
  }
  entries.push_back(Transfer("SMALL", 10240, {2, 2, 1, 0}, {{2, 2, 2, 0}}));
  Write({"BIG1", "BIG2", "SMALL"}, entries);
  EXPECT_EQ(Report(kYear), Expected("wide-sizes.rep"));
}

TEST_F(WideFiguresTest, AddressesOfMoreThan17Characters) {
  Write({"FILES"}, {Transfer("FILES", 10240, {65535, 65535, 65535, 65535},
                             {{21, 1234, 5678, 12345}, {2, 5020, 52, 0}}),
                    Transfer("FILES", 20480, {2, 5020, 52, 0}, {{65535, 65535, 65535, 65535}})});
  EXPECT_EQ(Report(kYear), Expected("wide-addresses.rep"));
}

// Ten thousand areas of one file each: listed with traffic, in one run, and without, in a run
// over another interval.
TEST_F(WideFiguresTest, MoreThan9999AreasInATotalLine) {
  constexpr int kAreas = 10000;
  std::vector<std::string> areas;
  std::vector<aw::HistoryEntry> entries;
  std::string busy_lines;
  std::string quiet_lines;
  for (int i = 0; i < kAreas; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "A%05d", i);
    areas.push_back(name);
    entries.push_back(Transfer(name, 1024, {1, 1, 1, 0}, {{1, 1, 2, 0}}));
    busy_lines += "     " + std::string(name) +
                  "           1   0.0         1k   0.0     1   0.0         1k   0.0\r\n";
    quiet_lines += "     " + std::string(name) + "       01-06-2020    01-06-2020\r\n";
  }
  Write(areas, entries);
  const auto with_lines = [](std::string text, const std::string& lines) {
    const std::string mark = "@AREA LINES@\r\n";
    return text.replace(text.find(mark), mark.size(), lines);
  };
  EXPECT_EQ(Report(kYear), with_lines(Expected("many-areas.rep"), busy_lines));
  EXPECT_EQ(Report("/D01-01-2019,31-12-2019"),
            with_lines(Expected("many-quiet-areas.rep"), quiet_lines));
}

}  // namespace
}  // namespace talvek

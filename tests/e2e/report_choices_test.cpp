// The reader's choices of the report, on generated data: the sections, the order of the rows,
// the first N rows and the units of the sizes, against expected files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allfix_writer.h"
#include "run_talvek.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

class ChosenReportTest : public ::testing::Test {
 protected:
  // A small hub whose area list lacks a third of the echoes: every table has rows.
  void SetUp() override {
    aw::GeneratorOptions options;
    options.seed = 5;
    options.areas = 12;
    options.systems = 10;
    options.entries = 600;
    std::string error;
    ASSERT_TRUE(aw::GenerateDataDirectory(data_.path(), options, error)) << error;
    const std::string list = data_.Read("FAREAS.FIX");
    data_.Write("FAREAS.FIX", list.substr(0, 8 * aw::kRecord431));
  }
  std::string Report(std::vector<std::string> args) {
    const std::string report = out_.File("talvek.rep");
    args.insert(args.end(),
                {"-P" + data_.path(), "-D01-01-1997,31-12-1998", "/O", ReportArg(report)});
    const RunResult r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadFileBytes(report);
  }

  TempDir data_;
  TempDir out_;
};

TEST_F(ChosenReportTest, ExpectedReports) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      // The busiest three of each table, sizes from M up; the totals of every row.
      {{"--top", "3", "--units", "auto"}, "choices-top3-auto.rep"},
      // The links of the two systems with the most files, each block cut after two echoes.
      {{"--links", "--sort", "count", "--top", "2"}, "choices-links-count-top2.rep"},
      // In the report's order whatever the order typed; by the bytes sent, all rows.
      {{"--sections", "links,unknown,systems", "--sort", "export"}, "choices-sections.rep"},
      {{"--sections=idle,areas", "--top", "1", "--sort", "import"}, "choices-idle.rep"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Report(c.args), Expected(c.expected)) << c.expected;
  }
}

TEST_F(ChosenReportTest, TheDefaultsNamedAreTheReportWithoutOptions) {
  const std::string plain = Report({});
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--units", "k"},
                                             {"--sort", "name"},
                                             {"--sections", "systems,idle,unknown,areas"},
                                             {"--top", "1000"}}) {
    const std::string report = Report(args);
    if (args[0] == "--top") {
      // Nothing left out, but by traffic.
      EXPECT_EQ(report.size(), plain.size());
      EXPECT_NE(report, plain);
    } else {
      EXPECT_EQ(report, plain) << args[0];
    }
  }
  EXPECT_EQ(Report({"--top", "1000", "--sort", "name"}), plain);
}

TEST(ReportUnitsTest, SizesUpToTerabytes) {
  // Files of 4 GiB, 1,200 of them sent on twice, and one of 1,280k (1.25M: 1.3M, halves up).
  const auto transfer = [](const std::string& area, uint32_t bytes) {
    return aw::HistoryEntry{area,         aw::PackDateTime({1, 6, 2020}, 12, 0, 0),
                            "FILE.ZIP",   bytes,
                            {1, 1, 1, 0}, {{1, 1, 2, 0}, {1, 1, 3, 0}}};
  };
  std::vector<aw::HistoryEntry> entries(1200, transfer("BIG", 0xFFFFFFFF));
  entries.push_back(transfer("SMALL", 1280 * 1024));
  entries.push_back(transfer("TINY", 812 * 1024));
  const TempDir data;
  const TempDir out;
  std::string error;
  ASSERT_TRUE(
      aw::WriteDataDirectory(data.path(), {"BIG", "SMALL", "TINY"}, aw::kRecord431, entries, error))
      << error;
  const std::string report = out.File("talvek.rep");
  const RunResult r = RunTalvek({"-P" + data.path(), "--units", "auto", ReportArg(report)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(report), Expected("units-auto.rep"));
}

}  // namespace
}  // namespace talvek

#include "driver/stat_app.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "allfix_writer.h"
#include "base/target_traits.h"
#include "driver/build_info.h"
#include "testing/in_process_run.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

std::string Banner() {
  return "TALVEK v." + std::string(Traits().version_tag) + " " + std::string(Attribution()) +
         "\r\n";
}

constexpr const char* kUsage =
    "TALVEK [/D...] [/P...] [/O] [OutputFileName]\r\n"
    "\r\n"
    "  /D - Date interval:\r\n"
    "       All               - Full statistic (default)\r\n"
    "       CW                - Current week\r\n"
    "       PW                - Previous week\r\n"
    "       CM                - Current month\r\n"
    "       PM                - Previous month\r\n"
    "       CY                - Current year\r\n"
    "       PY                - Previous year\r\n"
    "       dd-mm-yy,DD-MM-YY - Start date dd-mm-yy, Stop date DD-MM-YY\r\n"
    "     Example: /D14-10-1994,31-10-1994\r\n"
    "\r\n"
    "  /O - owerwrite statistic file\r\n"
    "\r\n"
    "  /P - Path for search statistics files\r\n"
    "     Example: /PE:\\ALLFIX\r\n"
    "\r\n"
    "  OutputFileName - name file for store statistic, default - screen\r\n";

class StatAppTest : public ::testing::Test {
 protected:
  void WriteData(const std::string& script) {
    std::string error;
    ASSERT_TRUE(aw::WriteFromScript(data_.path(), script, error)) << error;
  }

  InProcessRun Run(std::vector<std::string> args, int expected_code) {
    InProcessRun run(std::move(args));
    EXPECT_EQ(run.Run(), expected_code) << run.console.text();
    return run;
  }

  TempDir data_;
};

TEST_F(StatAppTest, UsageAndVersion) {
  for (const char* param : {"?", "/?", "-?", "--help"}) {
    InProcessRun run({param});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.console.text(), Banner() + kUsage) << param;
  }
  InProcessRun run({"--version"});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.console.text(), Banner());
}

TEST_F(StatAppTest, IntervalErrorShowsUsageThenTheParameter) {
  InProcessRun run({"/D14-10-94,5-1-95"});
  EXPECT_EQ(run.Run(), 4);
  EXPECT_EQ(run.console.text(), Banner() + kUsage + "Error date interval: /D14-10-94,5-1-95\r\n");
}

TEST_F(StatAppTest, WholeRunToTheConsole) {
  WriteData(
      "area NEWFILES\narea QUIET\n"
      "entry NEWFILES 15-10-1994@10:00:00 A.ZIP 10240 1:234/56 1:234/56.7 1:234/57\n"
      "entry QUIET 01-01-1990 B.ZIP 100 1:234/56\n"
      "entry LOST 20-10-1994 C.ZIP 2048 1:234/57\n");
  InProcessRun run({"-P" + data_.path(), "/D14-10-94,31-10-94"});
  ASSERT_EQ(run.Run(), 0) << run.console.text();
  const std::string& out = run.console.text();
  EXPECT_EQ(out.substr(0, out.find("\xFE")),
            Banner() +
                "Read areas list 0%\rRead areas list Complete.\r\n"
                "Read history info 0%\rFound unknown fileecho: LOST\r\n"
                "Read history info Complete.\r\n");
  EXPECT_NE(out.find("\xFE Based on data from 14-10-1994 00:00:00\r\n"
                     "                  to 31-10-1994 23:59:59\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("Unknwon areas\r\n\r\n     AreaName"), std::string::npos);
  EXPECT_NE(out.find("     QUIET        01-01-1990    01-01-1990\r\n"), std::string::npos);
  EXPECT_NE(out.find("   3 Total            2 100.0        12k 100.0     2 100.0        20k"),
            std::string::npos);
  const std::string trailer = "TALVEK v." + std::string(Traits().version_tag) + " " +
                              std::string(BuildTime()) + " " + std::string(Attribution()) + "\r\n";
  EXPECT_EQ(out.substr(out.size() - trailer.size()), trailer);
  EXPECT_EQ(BuildTime().size(), 19u);
}

TEST_F(StatAppTest, DataFilesInAnyLetterCaseAndAllfixVariable) {
  WriteData("area A\n");
  for (const char* name : {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    std::rename(data_.File(name).c_str(), data_.File(lower).c_str());
  }
  InProcessRun run({});
  run.env.vars["ALLFIX"] = data_.path();
  EXPECT_EQ(run.Run(), 0) << run.console.text();
}

TEST_F(StatAppTest, FatalPathsWriteNoReport) {
  WriteData("area A\nentry A 01-01-1995 X.ZIP 100 1:1/1\n");
  data_.Write("STATFILE.IDX", std::string(16, '\0'));  // promises two entries
  InProcessRun run({"-P" + data_.path(), data_.File("report.txt")});
  EXPECT_EQ(run.Run(), 2);
  EXPECT_NE(run.console.text().find("Error in stream. Code: -3 Info: 0\r\n"), std::string::npos);
  EXPECT_EQ(data_.Read("report.txt"), "");

  data_.Write("FAREAS.FIX", "x");
  InProcessRun bad_format({"-P" + data_.path()});
  EXPECT_EQ(bad_format.Run(), 3);
  EXPECT_EQ(bad_format.console.text(), Banner() + "Unknown version file FAREAS.FIX.\r\n");
}

TEST_F(StatAppTest, AFileFoundOnlyInTheCurrentDirectoryFailsToOpen) {
  // Found by the search, then opened under the data path, where it is missing.
  WriteData("area A\n");
  InProcessRun run({"-P" + data_.path() + "/none"});
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(data_.path());
  EXPECT_EQ(run.Run(), 2);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.console.text(), Banner() + "Error in stream. Code: -2 Info: 2\r\n");
}

}  // namespace
}  // namespace talvek

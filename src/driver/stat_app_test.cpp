#include "driver/stat_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "allfix_writer.h"
#include "base/target_traits.h"
#include "driver/build_info.h"
#include "testing/in_process_run.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

// The banner and the usage text with the line end of the target's console.
std::string Banner(const std::string& end) {
  return "TALVEK v." + std::string(Traits().version_tag) + " " + std::string(Attribution()) + end;
}

std::string Usage(const std::string& end) {
  const char* lines[] = {
      "TALVEK [/D...] [/P...] [/O] [OutputFileName]",
      "",
      "  /D - Date interval:",
      "       All               - Full statistic (default)",
      "       CW                - Current week",
      "       PW                - Previous week",
      "       CM                - Current month",
      "       PM                - Previous month",
      "       CY                - Current year",
      "       PY                - Previous year",
      "       dd-mm-yy,DD-MM-YY - Start date dd-mm-yy, Stop date DD-MM-YY",
      "     Example: /D14-10-1994,31-10-1994",
      "",
      "  /O - owerwrite statistic file",
      "",
      "  /P - Path for search statistics files",
      "     Example: /PE:\\ALLFIX",
      "",
      "  OutputFileName - name file for store statistic, default - screen",
  };
  std::string text;
  for (const char* line : lines) text += line + end;
  return text;
}

// The text with every version tag replaced.
std::string Retagged(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class StatAppTest : public ::testing::Test {
 protected:
  // The Linux console, whatever the build's target; tests of other targets switch.
  const ScopedTraits linux_traits_{*FindTarget("Linux")};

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

TEST_F(StatAppTest, TheDosProgramsKeepEveryLineOnStandardOutput) {
  const ScopedTraits dos(*FindTarget("DOS"));
  for (const char* param : {"?", "/?", "-?", "--help"}) {
    InProcessRun run({param});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.console.out(), Banner("\r\n") + Usage("\r\n")) << param;
  }
  InProcessRun version({"--version"});
  EXPECT_EQ(version.Run(), 0);
  EXPECT_EQ(version.console.out(), Banner("\r\n"));
  InProcessRun interval({"/D14-10-94,5-1-95"});
  EXPECT_EQ(interval.Run(), 4);
  EXPECT_EQ(interval.console.out(),
            Banner("\r\n") + Usage("\r\n") + "Error date interval: /D14-10-94,5-1-95\r\n");
  for (const InProcessRun* run : {&version, &interval}) EXPECT_EQ(run->console.err(), "");
}

TEST_F(StatAppTest, StandardOutputCarriesOnlyWhatWasAskedFor) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"?"}, 0, Usage("\n"), Banner("\n")},
      {{"/Dcw", "-?", "-q"}, 0, Usage("\n"), Banner("\n")},
      {{"--version", "-q"}, 0, Banner("\n"), ""},
      {{"/Dxx", "--help"}, 4, "", Banner("\n") + Usage("\n") + "Error date interval: /Dxx\n"},
      {{"-q"}, 4, "", Banner("\n") + Usage("\n") + "Unknown option: -q\n"},
      {{"x.rep", "--verbose", "/x"},
       4,
       "",
       Banner("\n") + Usage("\n") + "Unknown option: --verbose\n"},
  };
  for (const auto& c : cases) {
    InProcessRun run(c.args);
    EXPECT_EQ(run.Run(), c.code) << c.args[0];
    EXPECT_EQ(run.console.out(), c.out) << c.args[0];
    EXPECT_EQ(run.console.err(), c.err) << c.args[0];
  }
}

TEST_F(StatAppTest, TheHelpStandsAloneOnStandardOutput) {
  for (const char* param : {"-h", "--help"}) {
    InProcessRun run({param, "-q"});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.console.err(), "") << param;
    const std::string& help = run.console.out();
    EXPECT_EQ(help.rfind("Usage: talvek [OPTION]... [REPORT]\n", 0), 0u) << help;
    // Every option with its forms and an example, the variable, where things go, the rules
    // of appending and replacing, the exit codes and examples.
    for (const char* text : {"-DINTERVAL, /DINTERVAL",
                             "e.g. -DPM",
                             "-PDIRECTORY, /PDIRECTORY",
                             "e.g. -P/var/spool/allfix",
                             "-O, /O",
                             "e.g. -O",
                             "-?, /?, ?",
                             "-h, --help",
                             "--version",
                             "--json",
                             "e.g. --json",
                             "JSON Lines",
                             "e.g. october.rep",
                             "-/PATH",
                             "ALLFIX",
                             "appended",
                             "replaced",
                             "standard error",
                             "Exit status:",
                             "  4  a bad interval",
                             "/var/log/fido/monthly.rep",
                             "| mail"}) {
      EXPECT_NE(help.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(help.find('\r'), std::string::npos);
    size_t longest = 0;
    for (size_t begin = 0, end; (end = help.find('\n', begin)) != std::string::npos;
         begin = end + 1) {
      longest = std::max(longest, end - begin);
    }
    EXPECT_LE(longest, 79u);
  }
}

TEST_F(StatAppTest, IntervalErrorShowsUsageThenTheParameter) {
  InProcessRun run({"/D14-10-94,5-1-95"});
  EXPECT_EQ(run.Run(), 4);
  EXPECT_EQ(run.console.err(),
            Banner("\n") + Usage("\n") + "Error date interval: /D14-10-94,5-1-95\n");
  EXPECT_EQ(run.console.out(), "");
}

TEST_F(StatAppTest, WholeRunToTheConsole) {
  WriteData(
      "area NEWFILES\narea QUIET\n"
      "entry NEWFILES 15-10-1994@10:00:00 A.ZIP 10240 1:234/56 1:234/56.7 1:234/57\n"
      "entry QUIET 01-01-1990 B.ZIP 100 1:234/56\n"
      "entry LOST 20-10-1994 C.ZIP 2048 1:234/57\n");
  std::string report;
  {
    const ScopedTraits dos(*FindTarget("DOS"));
    InProcessRun run({"-P" + data_.path(), "/D14-10-94,31-10-94"});
    ASSERT_EQ(run.Run(), 0) << run.console.text();
    const std::string& out = run.console.out();
    EXPECT_EQ(out.substr(0, out.find("\xFE")),
              Banner("\r\n") +
                  "Read areas list 0%\rRead areas list Complete.\r\n"
                  "Read history info 0%\rFound unknown fileecho: LOST\r\n"
                  "Read history info Complete.\r\n");
    EXPECT_EQ(run.console.err(), "");
    report = out.substr(out.find("\xFE"));
  }
  EXPECT_NE(report.find("\xFE Based on data from 14-10-1994 00:00:00\r\n"
                        "                  to 31-10-1994 23:59:59\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("Unknwon areas\r\n\r\n     AreaName"), std::string::npos);
  EXPECT_NE(report.find("     QUIET        01-01-1990    01-01-1990\r\n"), std::string::npos);
  EXPECT_NE(report.find("   3 Total            2 100.0        12k 100.0     2 100.0        20k"),
            std::string::npos);
  const std::string trailer = std::string(BuildTime()) + " " + std::string(Attribution()) + "\r\n";
  EXPECT_EQ(report.substr(report.size() - trailer.size()), trailer);
  EXPECT_EQ(BuildTime().size(), 19u);
  // Natively the report alone, with its own CR LF, and the messages on standard error, the
  // progress only on a terminal.
  for (const bool terminal : {false, true}) {
    InProcessRun run({"-P" + data_.path(), "/D14-10-94,31-10-94"});
    run.console.SetTerminal(terminal);
    ASSERT_EQ(run.Run(), 0) << run.console.text();
    EXPECT_EQ(run.console.out(), Retagged(report, "1.10.DOS", Traits().version_tag));
    EXPECT_EQ(run.console.err(), Banner("\n") + (terminal ? "Read areas list 0%\r" : "") +
                                     "Read areas list Complete.\n" +
                                     (terminal ? "Read history info 0%\r" : "") +
                                     "Found unknown fileecho: LOST\nRead history info Complete.\n");
    // The messages come before the report.
    EXPECT_EQ(run.console.text(), run.console.err() + run.console.out());
  }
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
  EXPECT_EQ(run.console.err(), Banner("\n") +
                                   "Read areas list Complete.\n"
                                   "Error in stream. Code: -3 Info: 0\ntalvek: " +
                                   data_.path() + "/STATFILE.FIX: unexpected end of file\n");
  EXPECT_EQ(data_.Read("report.txt"), "");

  data_.Write("FAREAS.FIX", "x");
  for (const char* target : {"DOS", "Linux"}) {
    const ScopedTraits traits(*FindTarget(target));
    InProcessRun bad_format({"-P" + data_.path()});
    EXPECT_EQ(bad_format.Run(), 3);
    const std::string end(Traits().console_line_end);
    EXPECT_EQ(bad_format.console.text(), Banner(end) + "Unknown version file FAREAS.FIX." + end);
  }
}

TEST_F(StatAppTest, AFileFoundOnlyInTheCurrentDirectoryFailsToOpen) {
  // Found by the search, then opened under the data path, where it is missing.
  WriteData("area A\n");
  std::filesystem::create_directory(data_.File("none"));
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(data_.path());
  InProcessRun run({"-P" + data_.path() + "/none"});
  EXPECT_EQ(run.Run(), 2);
  {
    const ScopedTraits dos(*FindTarget("DOS"));
    InProcessRun dos_run({"-P" + data_.path() + "/none"});
    EXPECT_EQ(dos_run.Run(), 2);
    EXPECT_EQ(dos_run.console.out(), Banner("\r\n") + "Error in stream. Code: -2 Info: 2\r\n");
  }
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.console.err(),
            Banner("\n") + "Error in stream. Code: -2 Info: 2\ntalvek: " + data_.path() +
                "/none/FAREAS.FIX: " + run.fs->ErrorText(2) + "\n");  // the system's words
}

}  // namespace
}  // namespace talvek

#include "driver/stat_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "allfix_writer.h"
#include "base/target_traits.h"
#include "driver/build_info.h"
#include "driver/help_text.h"
#include "driver/option_table.h"
#include "testing/banner.h"
#include "testing/in_process_run.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

// The usage text with the line end of the target's console.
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
  std::string help;
  for (std::string_view line : HelpLines(HelpStyle::kGnu)) help += std::string(line) + "\n";
  const std::string hint = "Try 'talvek --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"?"}, 0, help, ""},
      {{"/Dcw", "-?", "-Q"}, 0, help, ""},
      {{"/?"}, 0, help, ""},
      {{"--version", "-q"}, 0, Banner("\n"), ""},
      // A command-line error: the banner, the error and the hint, never the usage text.
      {{"/Dxx", "--help"}, 4, "", Banner("\n") + "Error date interval: /Dxx\n" + hint},
      {{"-q", "-D31-10-94,14-10-94"},
       4,
       "",
       Banner("\n") + "Error date interval: -D31-10-94,14-10-94\n" + hint},
      {{"-Q"}, 4, "", Banner("\n") + "Unknown option: -Q\n" + hint},
      {{"x.rep", "--verbos", "/x"}, 4, "", Banner("\n") + "Unknown option: --verbos\n" + hint},
      {{"a.rep", "b.rep"}, 4, "", Banner("\n") + "More than one report file: b.rep\n" + hint},
      {{"-P", "/srv/allfix"}, 4, "", Banner("\n") + "Missing directory after -P\n" + hint},
  };
  for (const auto& c : cases) {
    InProcessRun run(c.args);
    EXPECT_EQ(run.Run(), c.code) << c.args[0];
    EXPECT_EQ(run.console.out(), c.out) << c.args[0];
    EXPECT_EQ(run.console.err(), c.err) << c.args[0];
  }
}

TEST_F(StatAppTest, TheHelpStandsAloneOnStandardOutput) {
  for (const char* param : {"-h", "--help", "?", "/?", "-?"}) {
    InProcessRun run({param, "-x"});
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
                             "-h, --help, -?, /?, ?",
                             "-q, --quiet",
                             "-v, --verbose",
                             "yyyy-mm-dd,yyyy-mm-dd",
                             "1600 to 3999",
                             "N from 1 to 3660",
                             "00-79 are 2000-2079",
                             "--version",
                             "--json",
                             "e.g. --json",
                             "--post-dir DIR",
                             "--message-size BYTES",
                             "TALVEK_PKT_PASSWORD",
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
                             "| mail",
                             "crontab"}) {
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

// Each long option; the report's choices each with an example.
TEST_F(StatAppTest, TheHelpNamesEveryLongOption) {
  std::string help;
  for (std::string_view line : HelpLines(HelpStyle::kGnu)) help += std::string(line) + "\n";
  for (const OptionSpec& row : OptionTable()) {
    if (row.prefix != OptionPrefix::kDoubleDash) continue;
    const std::string option = "--" + std::string(row.name);
    EXPECT_TRUE(help.find(option + " ") != std::string::npos ||
                help.find(option + ",") != std::string::npos)
        << option;
  }
  for (const char* example :
       {"--links", "--sections areas,systems", "--sort traffic", "--top 20", "--units auto"}) {
    EXPECT_NE(help.find(std::string("e.g. ") + example), std::string::npos) << example;
  }
}

// The Windows help: drive letters, the Task Scheduler, and the quote after a backslash.
TEST_F(StatAppTest, TheWindowsHelp) {
  const ScopedTraits win32(*FindTarget("Win32"));
  InProcessRun run({"/?"});
  EXPECT_EQ(run.Run(), 0);
  const std::string& help = run.console.out();
  for (const char* text : {"/PC:\\FIDO\\ALLFIX", "schtasks /Create", "/D7d",
                           "\"/PC:\\Fido Data\\\\\"", "swallows", "set ALLFIX="}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  for (const char* text : {"/var/", "cron", "-/PATH"}) {
    EXPECT_EQ(help.find(text), std::string::npos) << text;
  }
  size_t longest = 0;
  for (size_t begin = 0, end; (end = help.find("\r\n", begin)) != std::string::npos;
       begin = end + 2) {
    longest = std::max(longest, end - begin);
  }
  EXPECT_LE(longest, 79u);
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
  // Natively the report alone, with its own CR LF, and the messages on standard error: a run
  // that goes well shows its banner and status to a terminal or with -v, progress only to a
  // terminal; a warning always but with -q, after the banner.
  const std::string all = Banner("\n") +
                          "Read areas list 0%\rRead areas list Complete.\n"
                          "Read history info 0%\rFound unknown fileecho: LOST\n"
                          "Read history info Complete.\n";
  const std::string verbose = Banner("\n") +
                              "Read areas list Complete.\nFound unknown fileecho: LOST\n"
                              "Read history info Complete.\n";
  const std::string warning = Banner("\n") + "Found unknown fileecho: LOST\n";
  const struct {
    bool terminal;
    std::vector<std::string> more;
    std::string err;
  } runs[] = {
      {false, {}, warning},      {true, {}, all},
      {false, {"-v"}, verbose},  {true, {"--verbose"}, all},
      {false, {"-q"}, ""},       {true, {"--quiet"}, ""},
      {false, {"-v", "-q"}, ""}, {false, {"-q", "-v"}, verbose},
  };
  for (const auto& r : runs) {
    std::vector<std::string> args = {"-P" + data_.path(), "/D14-10-94,31-10-94"};
    args.insert(args.end(), r.more.begin(), r.more.end());
    InProcessRun run(args);
    run.console.SetTerminal(r.terminal);
    ASSERT_EQ(run.Run(), 0) << run.console.text();
    SCOPED_TRACE(testing::Message() << r.terminal << " " << r.more.size());
    EXPECT_EQ(run.console.out(), Retagged(report, "1.10.DOS", Traits().version_tag));
    EXPECT_EQ(run.console.err(), r.err);
    // The messages come before the report.
    EXPECT_EQ(run.console.text(), run.console.err() + run.console.out());
  }
  // Without an unknown echo a run that goes well says nothing unless watched.
  InProcessRun quiet({"-P" + data_.path(), "/D01-01-90,31-12-90"});
  ASSERT_EQ(quiet.Run(), 0);
  EXPECT_EQ(quiet.console.err(), "");
}

// On a terminal the report's bytes show as code page 437 in UTF-8, and an echo's name never
// acts as control codes there; a file, a pipe and JSON keep the bytes.
TEST_F(StatAppTest, NamesAndTheReportOnATerminal) {
  WriteData(
      "area NEWFILES\nentry NEWFILES 15-10-1994 A.ZIP 100 1:1/1\n"
      "entry \x1b[2J 15-10-1994 B.ZIP 100 1:1/1\n");
  const std::vector<std::string> args = {"-P" + data_.path(), "/D14-10-94,31-10-94"};
  InProcessRun bytes(args);
  ASSERT_EQ(bytes.Run(), 0) << bytes.console.text();
  const std::string report = bytes.console.out();
  ASSERT_NE(report.find("\x1b[2J"), std::string::npos) << report;
  EXPECT_EQ(bytes.console.err(), Banner("\n") + "Found unknown fileecho: \x1b[2J\n");
  const std::string escape_glyph = "\xe2\x86\x90";  // a left arrow
  const struct {
    bool utf8;
    std::string name;
    std::string title;
  } terminals[] = {{true, escape_glyph + "[2J", "\xe2\x96\xa0 Fileecho"},
                   {false, "?[2J", "\xfe Fileecho"}};
  for (const auto& t : terminals) {
    InProcessRun run(args);
    run.console.SetTerminal(true);
    run.console.SetOutputTerminal(true, t.utf8);
    ASSERT_EQ(run.Run(), 0);
    const std::string& err = run.console.err();
    EXPECT_NE(err.find("Found unknown fileecho: " + t.name + "\n"), std::string::npos) << err;
    const std::string& out = run.console.out();
    EXPECT_EQ(out.rfind(t.title, 0), 0u) << out;
    EXPECT_NE(out.find(t.name), std::string::npos);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    // Line for line the report's, only its characters shown otherwise.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'),
              std::count(report.begin(), report.end(), '\n'));
  }
  // JSON escapes what it holds; on a terminal it stays as it is, to the byte.
  std::vector<std::string> json_args = args;
  json_args.push_back("--json");
  InProcessRun json(json_args);
  ASSERT_EQ(json.Run(), 0);
  InProcessRun json_terminal(json_args);
  json_terminal.console.SetOutputTerminal(true, true);
  ASSERT_EQ(json_terminal.Run(), 0);
  EXPECT_EQ(json_terminal.console.out(), json.console.out());
  // "made" is the clock's time in UTC, after the attribution.
  EXPECT_NE(json.console.out().find("\"attribution\":\"" + std::string(Attribution()) +
                                    "\",\"made\":\"2026-12-22T05:07:03Z\"},"),
            std::string::npos)
      << json.console.out();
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
  EXPECT_EQ(run.console.err(), Banner("\n") + "Error in stream. Code: -3 Info: 0\ntalvek: " +
                                   data_.path() + "/STATFILE.FIX: unexpected end of file\n");
  EXPECT_EQ(data_.Read("report.txt"), "");

  data_.Write("FAREAS.FIX", "x");
  for (const char* target : {"DOS", "Linux"}) {
    const ScopedTraits traits(*FindTarget(target));
    InProcessRun bad_format({"-P" + data_.path()});
    EXPECT_EQ(bad_format.Run(), 3);
    const std::string end(Traits().console_line_end);
    // With the file, its size and the record sizes it could have had, where errors are
    // explained.
    const std::string detail = Traits().explains_errors
                                   ? "talvek: " + data_.path() +
                                         "/FAREAS.FIX: 1 byte, not a multiple of 2535, 2539 or "
                                         "2464\n"
                                   : "";
    EXPECT_EQ(bad_format.console.text(),
              Banner(end) + "Unknown version file FAREAS.FIX." + end + detail);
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

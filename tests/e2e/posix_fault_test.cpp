// The faults of POSIX systems: permissions that hold only for another user, resource limits,
// a device that is always full, a pseudo-terminal, and the directories below "/".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures.h"

namespace talvek {
namespace {

using Result = RunResult;
using Options = ChildOptions;

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The text with each byte above 0x7F as the code page 437 character it stands for, in UTF-8;
// the october report holds only the title's small square.
std::string InUtf8(std::string text) {
  for (size_t at = text.find('\xFE'); at != std::string::npos; at = text.find('\xFE', at)) {
    text.replace(at, 1, "\xE2\x96\xA0");
  }
  return text;
}

TEST_F(EndToEndTest, OnATerminalProgressShowsAndBothStreamsKeepTheirOrder) {
  MakeData("october.script");
  Options options;
  options.on_terminal = true;
  options.env["LC_ALL"] = "C";  // a terminal of bytes: the report's bytes go out unchanged
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94"}, options);
  EXPECT_EQ(r.exit_code, 0);
  const std::string messages = Banner("\n") +
                               "Read areas list 0%\rRead areas list Complete.\n"
                               "Read history info 0%\rFound unknown fileecho: UNLISTED\n"
                               "Read history info Complete.\n";
  EXPECT_EQ(r.terminal, messages + Expected("october.rep"));
  // With the report in a file, the terminal shows the messages alone.
  options.stdout_path = out_.File("report.txt");
  r = RunTalvek({P(), "/D14-10-94,31-10-94"}, options);
  EXPECT_EQ(ReadFileBytes(options.stdout_path), Expected("october.rep"));
  EXPECT_EQ(r.terminal, messages);
  // -q: the report alone, a warning neither.
  options.stdout_path.clear();
  r = RunTalvek({P(), "/D14-10-94,31-10-94", "-q"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.terminal, Expected("october.rep"));
}

TEST_F(EndToEndTest, OnAUtf8TerminalTheReportIsShownInUtf8) {
  MakeData("october.script");
  Options options;
  options.on_terminal = true;
  for (const char* locale : {"C.UTF-8", "en_US.utf8"}) {
    options.env["LC_ALL"] = locale;
    Result r = RunTalvek({P(), "/D14-10-94,31-10-94", "-q"}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.terminal, InUtf8(Expected("october.rep"))) << locale;
  }
  // LC_ALL, then LC_CTYPE, then LANG: the first that is set counts.
  options.env = {{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}};
  EXPECT_EQ(RunTalvek({P(), "/D14-10-94,31-10-94", "-q"}, options).terminal,
            InUtf8(Expected("october.rep")));
  options.env = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "de_DE.ISO-8859-1"}};
  EXPECT_EQ(RunTalvek({P(), "/D14-10-94,31-10-94", "-q"}, options).terminal,
            Expected("october.rep"));
  // A pipe, a file and JSON keep the bytes.
  options.env = {{"LC_ALL", "C.UTF-8"}};
  options.stdout_path = out_.File("report.txt");
  RunTalvek({P(), "/D14-10-94,31-10-94", "-q"}, options);
  EXPECT_EQ(ReadFileBytes(options.stdout_path), Expected("october.rep"));
}

// An echo's name from the history never acts on the terminal: ESC [2J would clear the screen.
TEST_F(EndToEndTest, NamesNeverReachATerminalAsControlCodes) {
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"NEWFILES"}, aw::kRecord431, {[] {
                                       aw::HistoryEntry e = Entry({1, 6, 1995});
                                       e.area = "\x1b[2J";
                                       return e;
                                     }()},
                                     error))
      << error;
  Options options;
  options.on_terminal = true;
  options.stdout_path = out_.File("report.txt");
  const struct {
    const char* locale;
    std::string shown;
  } terminals[] = {{"C.UTF-8", "\xE2\x86\x90[2J"}, {"C", "?[2J"}};
  for (const auto& t : terminals) {
    options.env["LC_ALL"] = t.locale;
    Result r = RunTalvek({P(), "-D1995-06-01,1995-06-30"}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.terminal, Banner("\n") +
                              "Read areas list 0%\rRead areas list Complete.\n"
                              "Found unknown fileecho: " +
                              t.shown + "\nRead history info 0%\rRead history info Complete.\n")
        << t.locale;
    // The report file keeps the name's bytes.
    EXPECT_NE(ReadFileBytes(options.stdout_path).find("\x1b[2J"), std::string::npos);
  }
  // Standard error a file: the bytes as they are, for scripts.
  Result r = RunTalvek({P(), "-D1995-06-01,1995-06-30", "-/dev/null"});
  EXPECT_EQ(r.err, Banner("\n") + "Found unknown fileecho: \x1b[2J\n");
}

// A command-line error on a terminal: the banner, the error and the hint, nothing else.
TEST_F(EndToEndTest, ACommandLineErrorOnATerminal) {
  Options options;
  options.on_terminal = true;
  Result r = RunTalvek({"-DPW", "/old/reports/weekly.rep"}, options);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.terminal, Banner("\n") +
                            "Unknown option: /old/reports/weekly.rep\n"
                            "Try 'talvek --help' for more information.\n");
}

TEST_F(EndToEndTest, AbsolutePathsByTheirFirstDirectory) {
  MakeData("october.script");
  // Under an existing first directory, with no "-" in front: the report file.
  const std::string monthly = out_.File("monthly.rep");
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", monthly});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFileBytes(monthly), Expected("october.rep"));
  r = RunTalvek({P(), "/dev/null"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("Error date interval"), std::string::npos);
  // /opt/... is a path too; its missing directory shows in the detail line.
  if (::access("/opt", F_OK) == 0) {
    r = RunTalvek({P(), "/opt/talvek-no-such-dir/monthly.rep"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(r.err.find("Can't")),
              "Can't create output file. Error=2\n"
              "talvek: /opt/talvek-no-such-dir/monthly.rep: No such file or directory\n");
  }
}

TEST_F(EndToEndTest, SlashOptionsStayOptions) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  const std::string report = out_.File("talvek.rep");
  std::ofstream(report, std::ios::binary) << "old\r\n";
  // /O replaces, /Dcw selects this week (nothing of 1994), /P names the data.
  Result r = RunTalvek({"/P" + data_.path() + "/", "/Dcw", "/O", report}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string written = ReadFileBytes(report);
  EXPECT_EQ(written.rfind("\xFE Fileecho-statistic", 0), 0u);
  EXPECT_EQ(written.find("Unknwon areas"), std::string::npos);  // nothing in this week
  // /P/srv/allfix/ is the P option, which finds no data there.
  r = RunTalvek({"/P/srv/allfix/", "/Dcw"}, options);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.err, Banner("\n") +
                       "File fares.fix not found.\n"
                       "talvek: /srv/allfix/fareas.fix: No such file or directory\n");
  for (const char* name : {"Dcw", "O", "P", "srv"}) EXPECT_FALSE(Exists(out_.File(name))) << name;
}

TEST_F(EndToEndTest, FullDisk) {
  MakeData("october.script");
  Result r = RunTalvek({P(), "/dev/full"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.substr(r.err.find("Can't")),
            "Can't write output file. Error=28\ntalvek: /dev/full: No space left on device\n");
}

TEST_F(EndToEndTest, ConsoleOnAFullDisk) {
  MakeData("october.script");
  Options options;
  options.stdout_path = "/dev/full";
  Result r = RunTalvek({P()}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(
      r.err.substr(r.err.find("Can't")),
      "Can't write output file. Error=28\ntalvek: standard output: No space left on device\n");
}

TEST_F(EndToEndTest, AnAppendThatFailsHalfWayLeavesTheOldReport) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  const std::string old = "An old report of many lines.\r\n" + std::string(400, '=') + "\r\n";
  std::ofstream(report, std::ios::binary) << old;
  Options options;
  options.file_size_limit = old.size() + 300;  // the new document is longer
  Result r = RunTalvek({P(), report}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.substr(r.err.find("Can't")),
            "Can't write output file. Error=27\ntalvek: " + report + ": File too large\n");
  EXPECT_EQ(ReadFileBytes(report), old);
  // Cut back by the run itself: no journal is left for the next one.
  EXPECT_EQ(Entries(out_.path()), std::set<std::string>{"talvek.rep"});
}

TEST_F(FaultTest, UnreadableDataFiles) {
  // As root the program runs as nobody, for whom the permissions hold.
  for (const char* name : {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"}) {
    ASSERT_EQ(::chmod(data_.File(name).c_str(), 0000), 0);
    ChildOptions options;
    options.unprivileged = true;
    const RunResult r = Run(options);
    EXPECT_EQ(r.exit_code, 2) << name;
    // Named as opened: the data directory and the name in its own letter case.
    const std::string opened = std::string(name) == "STATFILE.IDX" ? "statfile.idx" : name;
    EXPECT_EQ(r.err.substr(r.err.find("Error")), "Error in stream. Code: -2 Info: 13\ntalvek: " +
                                                     data_.File(opened) + ": Permission denied\n")
        << name;
    EXPECT_FALSE(ReportExists());
    ::chmod(data_.File(name).c_str(), 0644);
  }
}

TEST_F(FaultTest, ReadOnlyDataIsReadAndLeftAsItWas) {
  const char* const names[] = {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"};
  std::vector<std::string> before;
  std::vector<struct stat> stats(3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(::chmod(data_.File(names[i]).c_str(), 0444), 0);
    before.push_back(ReadFileBytes(data_.File(names[i])));
    ::stat(data_.File(names[i]).c_str(), &stats[i]);
  }
  ASSERT_EQ(::chmod(data_.path().c_str(), 0555), 0);
  ChildOptions options;
  options.unprivileged = true;
  const RunResult r = Run(options);
  ::chmod(data_.path().c_str(), 0755);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(ReadFileBytes(Report()).find("     NEWFILES         3 100.0"), std::string::npos);
  for (int i = 0; i < 3; ++i) {
    struct stat now;
    ::stat(data_.File(names[i]).c_str(), &now);
    EXPECT_EQ(ReadFileBytes(data_.File(names[i])), before[i]) << names[i];
    EXPECT_EQ(now.st_mtim.tv_sec, stats[i].st_mtim.tv_sec) << names[i];
    EXPECT_EQ(now.st_mtim.tv_nsec, stats[i].st_mtim.tv_nsec) << names[i];
  }
}

// A report its user may not write is not replaced either, though its directory may be written.
TEST_F(FaultTest, AReadOnlyReportIsNotReplaced) {
  std::ofstream(Report(), std::ios::binary) << "old\r\n";
  ASSERT_EQ(::chmod(Report().c_str(), 0444), 0);
  ChildOptions options;
  options.unprivileged = true;  // as root, the permissions would not hold
  const RunResult r = Run(options, {"-O"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Error=13"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(Report()), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FaultTest, MemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space and ends the process "
                  "itself when memory runs out";
#endif
  // Twelve entries of 65535 different destinations each: 786,420 systems.
  std::vector<aw::HistoryEntry> entries;
  for (uint16_t net = 1; net <= 12; ++net) {
    std::vector<aw::Address> destinations;
    for (uint32_t node = 0; node < 65535; ++node) {
      destinations.push_back({2, net, static_cast<uint16_t>(node), 0});
    }
    entries.push_back(Entry({1, 6, 1995}, destinations));
  }
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"NEWFILES"}, aw::kRecord431, entries, error));
  ChildOptions options;
  options.address_space_limit = 48u << 20;
  const RunResult r = Run(options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.substr(r.err.size() - 20), "Not enought memory.\n");
  EXPECT_FALSE(ReportExists());
  // With room enough the same data is counted.
  EXPECT_EQ(Run().exit_code, 0);
}

TEST_F(ReportFileTest, AJsonReportThatFailsLeavesTheFileAsItWas) {
  const std::string report = out_.File("talvek.jsonl");
  EXPECT_EQ(RunTalvek({P(), "--json", ReportArg(report)}).exit_code, 0);
  const std::string old = ReadFileBytes(report);
  ASSERT_EQ(old.find('\n'), old.size() - 1);
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "append");
    ChildOptions options;
    // Too small for the new line (of 3,000 bytes), beside the old one or in a file of its own;
    // room enough for the messages.
    options.file_size_limit = replace ? 1000 : old.size() + 1000;
    std::vector<std::string> args = {P(), "--json", ReportArg(report)};
    if (replace) args.push_back("/O");
    const RunResult r = RunTalvek(args, options);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("Can't write output file. Error=27\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes(report), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_.path()), {}), 1);
  }
  const RunResult full = RunTalvek({P(), "--json", "/dev/full"});
  EXPECT_EQ(full.exit_code, 2);
  EXPECT_NE(full.err.find("Can't write output file. Error=28\n"), std::string::npos);
}

}  // namespace
}  // namespace talvek

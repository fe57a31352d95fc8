// Runs the built program on data made by the ALLFIX writer and compares its console output,
// its report file and its exit code with the expected bytes under cases/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "allfix_writer.h"
#include "base/target_traits.h"
#include "driver/build_info.h"
#include "run_talvek.h"
#include "testing/in_process_run.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

std::string ReadFile(const std::string& path) {
  return ReadFileBytes(path);
}

using Result = RunResult;
using Options = ChildOptions;

class EndToEndTest : public ::testing::Test {
 protected:
  void MakeData(const std::string& script_name) {
    std::string error;
    ASSERT_TRUE(allfix_writer::WriteFromScript(
        data_.path(), ReadFile(std::string(TALVEK_E2E_CASES) + "/" + script_name), error))
        << error;
  }
  std::string P() const { return "-P" + data_.path(); }

  TempDir data_;
  TempDir out_;
};

std::string Banner(const std::string& end = "\n") {
  return "TALVEK v." + std::string(Traits().version_tag) + " " + std::string(Attribution()) + end;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

TEST_F(EndToEndTest, SampleReportOnTheConsole) {
  Result r = RunTalvek({"-P" + std::string(TALVEK_SAMPLE_DIR), "/D01-01-1996,31-12-1996"});
  EXPECT_EQ(r.exit_code, 0);
  // Standard output holds the report alone, as the DOS programs write it after their messages.
  const std::string console = Expected("sample-1996.out");
  EXPECT_EQ(r.out, console.substr(console.find('\xFE')));
  EXPECT_EQ(r.err, Expected("sample-1996.err"));
}

TEST_F(EndToEndTest, TheDosProgramsKeepEveryLineOnStandardOutput) {
  // The traits of the DOS-era targets, run in-process on the sample data.
  for (const char* target : {"DOS", "DPMI", "OS2"}) {
    const ScopedTraits traits(*FindTarget(target));
    InProcessRun run({"-P" + std::string(TALVEK_SAMPLE_DIR), "/D01-01-1996,31-12-1996"});
    const bool os2 = Traits().target == Target::kOs2;  // reads no 2535-byte records
    EXPECT_EQ(run.Run(), os2 ? 3 : 0) << target;
    EXPECT_EQ(run.console.out(), os2 ? Banner("\r\n") + "Unknown version file FAREAS.FIX.\r\n"
                                     : Expected("sample-1996.out"))
        << target;
    EXPECT_EQ(run.console.err(), "") << target;
  }
  // With the report in a file, named without a prefix and upper-cased.
  MakeData("october.script");
  const ScopedTraits dos(*FindTarget("DOS"));
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(out_.path());
  InProcessRun run({P(), "/D14-10-94,31-10-94", "talvek.rep"});
  const int code = run.Run();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.console.out(), Expected("october.out"));
  EXPECT_EQ(ReadFile(out_.File("TALVEK.REP")), Expected("october.rep"));
}

TEST_F(EndToEndTest, IntervalReportInAFile) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", "-" + report});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Expected("october.err"));
  EXPECT_EQ(ReadFile(report), Expected("october.rep"));
}

TEST_F(EndToEndTest, PipedStandardOutputHoldsTheReportBytesAlone) {
  MakeData("october.script");
  Options options;
  options.stdout_path = out_.File("report.txt");  // as with talvek > report.txt
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFile(options.stdout_path), Expected("october.rep"));
  EXPECT_EQ(r.err, Expected("october.err"));  // no progress lines
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST_F(EndToEndTest, OnATerminalProgressShowsAndBothStreamsKeepTheirOrder) {
  MakeData("october.script");
  Options options;
  options.on_terminal = true;
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94"}, options);
  EXPECT_EQ(r.exit_code, 0);
  const std::string messages = Banner() +
                               "Read areas list 0%\rRead areas list Complete.\n"
                               "Read history info 0%\rFound unknown fileecho: UNLISTED\n"
                               "Read history info Complete.\n";
  EXPECT_EQ(r.terminal, messages + Expected("october.rep"));
  // With the report in a file, the terminal shows the messages alone.
  options.stdout_path = out_.File("report.txt");
  r = RunTalvek({P(), "/D14-10-94,31-10-94"}, options);
  EXPECT_EQ(ReadFile(options.stdout_path), Expected("october.rep"));
  EXPECT_EQ(r.terminal, messages);
}

TEST_F(EndToEndTest, AParameterWithoutPrefixNamesTheReport) {
  // Each was an option of the DOS programs: O, D (a bad interval), P; "contest.rep" begins
  // with the console's name.
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  for (const char* name : {"october.rep", "daily.rep", "prev.rep", "contest.rep"}) {
    Result r = RunTalvek({P(), "/D14-10-1994,31-10-1994", name}, options);
    EXPECT_EQ(r.exit_code, 0) << name << r.err;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(ReadFile(out_.File(name)), Expected("october.rep")) << name;
  }
  // Names keep their letter case.
  EXPECT_EQ(RunTalvek({P(), "/D14-10-1994,31-10-1994", "Talvek.Rep"}, options).exit_code, 0);
  EXPECT_EQ(ReadFile(out_.File("Talvek.Rep")), Expected("october.rep"));
}

TEST_F(EndToEndTest, AbsolutePathsByTheirFirstDirectory) {
  MakeData("october.script");
  // Under an existing first directory, with no "-" in front: the report file.
  const std::string monthly = out_.File("monthly.rep");
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", monthly});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(monthly), Expected("october.rep"));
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
  const std::string written = ReadFile(report);
  EXPECT_EQ(written.rfind("\xFE Fileecho-statistic", 0), 0u);
  EXPECT_EQ(written.find("Unknwon areas"), std::string::npos);  // nothing in this week
  // /P/srv/allfix/ is the P option, which finds no data there.
  r = RunTalvek({"/P/srv/allfix/", "/Dcw"}, options);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.err, Banner() +
                       "File fares.fix not found.\n"
                       "talvek: /srv/allfix/fareas.fix: No such file or directory\n");
  for (const char* name : {"Dcw", "O", "P", "srv"}) EXPECT_FALSE(Exists(out_.File(name))) << name;
}

TEST_F(EndToEndTest, UnknownOptionsAreRefused) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  const std::string usage_start = "TALVEK [/D...] [/P...] [/O] [OutputFileName]\n";
  for (const char* option : {"-q", "--verbose", "/x", "-v", "-H"}) {
    Result r = RunTalvek({P(), option}, options);
    EXPECT_EQ(r.exit_code, 4) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(r.err.rfind(Banner() + usage_start, 0), 0u) << r.err;
    EXPECT_EQ(r.err.substr(r.err.rfind("screen\n") + 7),
              "Unknown option: " + std::string(option) + "\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));  // no report file named q, -verbose, x
}

TEST_F(EndToEndTest, ADashIsTheConsole) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", "x.rep", "-"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Expected("october.rep"));
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
}

TEST_F(EndToEndTest, HelpUsageAndVersion) {
  for (const char* help : {"-h", "--help"}) {
    Result r = RunTalvek({help, "-q"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Usage: talvek [OPTION]... [REPORT]\n", 0), 0u) << help;
    EXPECT_EQ(r.err, "") << help;
  }
  Result version = RunTalvek({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, Banner());
  EXPECT_EQ(version.err, "");
  Result usage = RunTalvek({"?"});
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_EQ(usage.out.rfind("TALVEK [/D...] [/P...] [/O] [OutputFileName]\n\n", 0), 0u);
  EXPECT_EQ(usage.err, Banner());
}

TEST_F(EndToEndTest, AppendTwiceThenReplace) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(RunTalvek({P(), "/D14-10-94,31-10-94", "-" + report}).exit_code, 0);
  }
  EXPECT_EQ(ReadFile(report), Expected("october.rep") + Expected("october.rep"));
  EXPECT_EQ(RunTalvek({P(), "/O", "/D14-10-94,31-10-94", "-" + report}).exit_code, 0);
  EXPECT_EQ(ReadFile(report), Expected("october.rep"));
}

TEST_F(EndToEndTest, EmptyTablesStillHaveHeaderAndTrailer) {
  MakeData("october.script");
  Result r = RunTalvek({P(), "/D01-01-80,31-12-80"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Expected("empty.rep"));
  EXPECT_EQ(r.out.find("Unknwon areas"), std::string::npos);
}

// Each error line is followed by the file as the program tried to open it and the system's
// text for the error.
TEST_F(EndToEndTest, OutputInAMissingDirectory) {
  MakeData("october.script");
  const std::string report = out_.File("no/such/talvek.rep");
  Result r = RunTalvek({P(), "-" + report});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.substr(r.err.find("Read history info Complete.")),
            "Read history info Complete.\nCan't create output file. Error=2\ntalvek: " + report +
                ": No such file or directory\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(Exists(report));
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
  EXPECT_EQ(ReadFile(report), old);
}

TEST_F(EndToEndTest, ExitCodesOfTheFrame) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string tail;  // of standard error
  } cases[] = {
      {{"/Dxx"}, 4, "default - screen\nError date interval: /Dxx\n"},
      {{"-Pnowhere"},
       4,
       "@ATTRIBUTION@\nFile fares.fix not found.\n"
       "talvek: nowhere/fareas.fix: No such file or directory\n"},
  };
  Options options;
  options.cwd = out_.path();
  for (const auto& c : cases) {
    Result r = RunTalvek(c.args, options);
    EXPECT_EQ(r.exit_code, c.code) << c.args[0];
    std::string tail = c.tail;
    const std::string attribution(Attribution());
    if (tail.find("@ATTRIBUTION@") == 0) tail.replace(0, 13, attribution);
    ASSERT_GE(r.err.size(), tail.size());
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << c.args[0];
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace talvek

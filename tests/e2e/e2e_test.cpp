// Runs the built program on data made by the ALLFIX writer and compares its console output,
// its report file and its exit code with the expected bytes under cases/. The console lines
// end as the build's target ends them, and the system's texts are its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/target_traits.h"
#include "driver/build_info.h"
#include "fixtures.h"
#include "testing/in_process_run.h"

namespace talvek {
namespace {

using Result = RunResult;
using Options = ChildOptions;

// Whether a progress line, ended by a bare carriage return, is in the text.
bool HasProgress(const std::string& text) {
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') return true;
  }
  return false;
}

TEST_F(EndToEndTest, SampleReportOnTheConsole) {
  Result r = RunTalvek({"-P" + NativePath(TALVEK_SAMPLE_DIR), "/D01-01-1996,31-12-1996"});
  EXPECT_EQ(r.exit_code, 0);
  // Standard output holds the report alone, as the DOS programs write it after their messages.
  const std::string console = Expected("sample-1996.out");
  EXPECT_EQ(r.out, console.substr(console.find('\xFE')));
  EXPECT_EQ(r.err, ConsoleLines(Expected("sample-1996.err")));
}

TEST_F(EndToEndTest, TheDosProgramsKeepEveryLineOnStandardOutput) {
  // The traits of the DOS-era targets, run in-process on the sample data.
  for (const char* target : {"DOS", "DPMI", "OS2"}) {
    const ScopedTraits traits(*FindTarget(target));
    InProcessRun run({"-P" + NativePath(TALVEK_SAMPLE_DIR), "/D01-01-1996,31-12-1996"});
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
  EXPECT_EQ(ReadFileBytes(out_.File("TALVEK.REP")), Expected("october.rep"));
}

TEST_F(EndToEndTest, IntervalReportInAFile) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", ReportArg(report)});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, ConsoleLines(Expected("october.err")));
  EXPECT_EQ(ReadFileBytes(report), Expected("october.rep"));
}

TEST_F(EndToEndTest, PipedStandardOutputHoldsTheReportBytesAlone) {
  MakeData("october.script");
  Options options;
  options.stdout_path = out_.File("report.txt");  // as with talvek > report.txt
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(options.stdout_path), Expected("october.rep"));
  EXPECT_EQ(r.err, ConsoleLines(Expected("october.err")));
  EXPECT_FALSE(HasProgress(r.err));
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
    EXPECT_EQ(ReadFileBytes(out_.File(name)), Expected("october.rep")) << name;
  }
  // Names keep their letter case.
  EXPECT_EQ(RunTalvek({P(), "/D14-10-1994,31-10-1994", "Talvek.Rep"}, options).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(out_.File("Talvek.Rep")), Expected("october.rep"));
}

TEST_F(EndToEndTest, UnknownOptionsAreRefused) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  const std::string usage_start = ConsoleLines("TALVEK [/D...] [/P...] [/O] [OutputFileName]\n");
  for (const char* option : {"-q", "--verbose", "/x", "-v", "-H"}) {
    Result r = RunTalvek({P(), option}, options);
    EXPECT_EQ(r.exit_code, 4) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(r.err.rfind(Banner() + usage_start, 0), 0u) << r.err;
    const std::string screen = ConsoleLines("screen\n");
    EXPECT_EQ(r.err.substr(r.err.rfind(screen) + screen.size()),
              ConsoleLines("Unknown option: " + std::string(option) + "\n"));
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
    EXPECT_EQ(r.out.rfind(ConsoleLines("Usage: talvek [OPTION]... [REPORT]\n"), 0), 0u) << help;
    EXPECT_EQ(r.err, "") << help;
  }
  Result version = RunTalvek({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, Banner());
  EXPECT_EQ(version.err, "");
  Result usage = RunTalvek({"?"});
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_EQ(usage.out.rfind(ConsoleLines("TALVEK [/D...] [/P...] [/O] [OutputFileName]\n\n"), 0),
            0u);
  EXPECT_EQ(usage.err, Banner());
}

TEST_F(EndToEndTest, AppendTwiceThenReplace) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(RunTalvek({P(), "/D14-10-94,31-10-94", ReportArg(report)}).exit_code, 0);
  }
  EXPECT_EQ(ReadFileBytes(report), Expected("october.rep") + Expected("october.rep"));
  EXPECT_EQ(RunTalvek({P(), "/O", "/D14-10-94,31-10-94", ReportArg(report)}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(report), Expected("october.rep"));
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
  Result r = RunTalvek({P(), ReportArg(report)});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.substr(r.err.find("Read history info Complete.")),
            ConsoleLines("Read history info Complete.\nCan't create output file. Error=" +
                         std::to_string(kMissingDirectoryError) + "\ntalvek: " + report + ": " +
                         SystemErrorText(kMissingDirectoryError) + "\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(EndToEndTest, ExitCodesOfTheFrame) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string tail;  // of standard error
  } cases[] = {
      {{"/Dxx"}, 4, ConsoleLines("default - screen\nError date interval: /Dxx\n")},
      {{"-Pnowhere"},
       4,
       ConsoleLines("@ATTRIBUTION@\nFile fares.fix not found.\ntalvek: nowhere" +
                    std::string(1, Traits().path_separator) +
                    "fareas.fix: " + SystemErrorText(kMissingDirectoryError) + "\n")},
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

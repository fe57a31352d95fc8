// Runs the built program on data made by the ALLFIX writer and compares its console output,
// its report file and its exit code with the expected bytes under cases/. The console lines
// end as the build's target ends them, and the system's texts are its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/target_traits.h"
#include "calendar/date_picture.h"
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

// Each command-line error: the banner, the error line and the hint on standard error, nothing
// on standard output, exit code 4, no report file, and no data file looked for.
TEST_F(EndToEndTest, CommandLineErrors) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      // A typo in a path, or an unmounted share: never a silent -O.
      {{"-DPW", "/old/reports/weekly.rep"}, "Unknown option: /old/reports/weekly.rep"},
      {{"-Ojunk"}, "Unknown option: -Ojunk"},
      {{"/Old.rep"}, "Unknown option: /Old.rep"},
      {{"-x"}, "Unknown option: -x"},
      {{"--frobnicate"}, "Unknown option: --frobnicate"},
      {{"-Q"}, "Unknown option: -Q"},
      {{"-V"}, "Unknown option: -V"},
      {{"/q"}, "Unknown option: /q"},
      {{"/v"}, "Unknown option: /v"},
      {{"-H"}, "Unknown option: -H"},
      {{"-?x"}, "Unknown option: -?x"},
      // A blank after -P, and a second name.
      {{"-P", "/srv/allfix"}, "Missing directory after -P"},
      {{"/p"}, "Missing directory after /p"},
      {{"a.rep", "b.rep"}, "More than one report file: b.rep"},
      {{"a.rep", "-"}, "More than one report file: -"},
      // Dates swapped, separators other than "-", years out of range, an empty interval.
      {{"-D01-03-2026,01-01-2026"}, "Error date interval: -D01-03-2026,01-01-2026"},
      {{"-D2026-03-01,2026-01-01"}, "Error date interval: -D2026-03-01,2026-01-01"},
      {{"-D01x01x2026,31x01x2026"}, "Error date interval: -D01x01x2026,31x01x2026"},
      {{"-D01.01.2026,31.01.2026"}, "Error date interval: -D01.01.2026,31.01.2026"},
      {{"-D01-01-1599,31-01-2026"}, "Error date interval: -D01-01-1599,31-01-2026"},
      {{"-D01-01-4000,31-01-4000"}, "Error date interval: -D01-01-4000,31-01-4000"},
      {{"-D0d"}, "Error date interval: -D0d"},
      {{"-D3661d"}, "Error date interval: -D3661d"},
      {{"-D"}, "Error date interval: -D"},
      // Values that none of the report's choices has.
      {{"--sort", "size"},
       "Invalid value for --sort: size (name, traffic, import, export or count)"},
      {{"--top", "0"}, "Invalid value for --top: 0 (a number of rows from 1 on)"},
      {{"--top=x"}, "Invalid value for --top: x (a number of rows from 1 on)"},
      {{"--top", "-3"}, "Invalid value for --top: -3 (a number of rows from 1 on)"},
      {{"--sections", "areas,foo"},
       "Invalid value for --sections: areas,foo (areas, unknown, idle, systems, links, "
       "comma-separated)"},
      {{"--sections="},
       "Invalid value for --sections:  (areas, unknown, idle, systems, links, comma-separated)"},
      {{"--units", "M"}, "Invalid value for --units: M (k or auto)"},
      {{"--top"}, "Missing value after --top"},
      // The first error ends the reading, before the help is looked at.
      {{"-q", "/Dxx", "--help"}, "Error date interval: /Dxx"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {P()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunTalvek(args, options);
    EXPECT_EQ(r.exit_code, 4) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    EXPECT_EQ(r.err, Banner() + ConsoleLines(c.error + "\n" +
                                             "Try 'talvek --help' for more information.\n"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));  // no report file named x, a.rep, ...
  // The data files are looked for only after all parameters.
  Result r = RunTalvek({"-Pnowhere", "-x"}, options);
  EXPECT_EQ(r.err, Banner() + ConsoleLines("Unknown option: -x\n"
                                           "Try 'talvek --help' for more information.\n"));
}

// A cron job's run with standard error in a file: nothing when all goes well, the banner and
// the warning for an unknown echo, nothing with -q; with -v the banner and the status lines.
TEST_F(EndToEndTest, CronRunsStayQuiet) {
  MakeData("october.script");
  const std::string report = out_.File("weekly.rep");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"/D01-01-90,31-12-90"}, ""},
      {{"/D14-10-94,31-10-94"}, "@BANNER@Found unknown fileecho: UNLISTED\n"},
      {{"/D14-10-94,31-10-94", "-q"}, ""},
      {{"/D14-10-94,31-10-94", "--quiet"}, ""},
      {{"/D01-01-90,31-12-90", "-v"},
       "@BANNER@Read areas list Complete.\nRead history info Complete.\n"},
      {{"/D14-10-94,31-10-94", "-q", "--verbose"},
       "@BANNER@Read areas list Complete.\nFound unknown fileecho: UNLISTED\n"
       "Read history info Complete.\n"},
      {{"/D14-10-94,31-10-94", "-v", "-q"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {P(), "-O", ReportArg(report)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    std::string err = ConsoleLines(c.err);
    if (err.rfind("@BANNER@", 0) == 0) err.replace(0, 8, Banner());
    EXPECT_EQ(r.err, err) << c.args.back();
  }
  // Errors always, after the banner, -q or not.
  Result r = RunTalvek({P(), "-q", ReportArg(out_.File("no/such/dir.rep"))});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.rfind(Banner() + "Can't create output file.", 0), 0u) << r.err;
}

// Today's interval forms: ISO dates, and the N days that end yesterday by the local date.
TEST_F(EndToEndTest, IsoDatesAndRollingPeriods) {
  MakeData("october.script");
  Result r = RunTalvek({P(), "-D1994-10-14,1994-10-31", "-q"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Expected("october.rep"));
  for (const int days : {1, 7, 3660}) {
    const std::string param = "-D" + std::to_string(days) + "d";
    // The expected report is that of the dates, taken from today; a run across midnight
    // repeats.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::time_t now = std::time(nullptr);
      const std::tm local = *std::localtime(&now);
      const DayNumber today =
          DateToDayNumber(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
      const std::string dates =
          "-D" + FormatDate("dd-mm-yyyy", today - days) + "," + FormatDate("dd-mm-yyyy", today - 1);
      const std::string expected = ReferenceReport({P(), dates});
      r = RunTalvek({P(), param});
      const std::time_t later = std::time(nullptr);
      if (std::localtime(&later)->tm_mday != local.tm_mday) continue;
      EXPECT_EQ(r.exit_code, 0) << param;
      EXPECT_EQ(r.out, expected) << param;
      break;
    }
  }
}

TEST_F(EndToEndTest, AReportNamedAsADataFile) {
  MakeData("october.script");
  Options options;
  options.cwd = data_.path();
  const std::string before = ReadFileBytes(data_.File("STATFILE.FIX"));
  Result r = RunTalvek({P(), "-O", "STATFILE.FIX"}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  const std::string data_file =
      NativePath(data_.path()) + std::string(1, Traits().path_separator) + "STATFILE.FIX";
  EXPECT_EQ(r.err, Banner() + ConsoleLines("Found unknown fileecho: UNLISTED\n"
                                           "Output file is a data file: STATFILE.FIX\n"
                                           "talvek: STATFILE.FIX: the data file " +
                                           data_file + "\n"));
  EXPECT_EQ(ReadFileBytes(data_.File("STATFILE.FIX")), before);
}

TEST_F(EndToEndTest, ADashIsTheConsole) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", "-"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Expected("october.rep"));
  EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
}

TEST_F(EndToEndTest, HelpAndVersion) {
  for (const char* help : {"-h", "--help", "?", "-?", "/?"}) {
    Result r = RunTalvek({help, "-x"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind(ConsoleLines("Usage: talvek [OPTION]... [REPORT]\n"), 0), 0u) << help;
    EXPECT_EQ(r.err, "") << help;
  }
  Result version = RunTalvek({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, Banner());
  EXPECT_EQ(version.err, "");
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
  EXPECT_EQ(
      r.err,
      Banner() + ConsoleLines("Found unknown fileecho: UNLISTED\nCan't create output file. Error=" +
                              std::to_string(kMissingDirectoryError) + "\ntalvek: " + report +
                              ": " + SystemErrorText(kMissingDirectoryError) + "\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(EndToEndTest, ExitCodesOfTheFrame) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string tail;  // of standard error
  } cases[] = {
      {{"/Dxx"},
       4,
       ConsoleLines("Error date interval: /Dxx\nTry 'talvek --help' for more information.\n")},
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

// Only the data directory's own names are refused: a report named like a data file elsewhere
// is written, also where that directory exists.
TEST_F(EndToEndTest, AReportNamedLikeADataFileInAnotherDirectory) {
  MakeData("october.script");
  for (const char* name : {"fareas.fix", "STATFILE.FIX"}) {
    const std::string report = out_.File(name);
    Result r = RunTalvek({P(), "/D14-10-94,31-10-94", ReportArg(report)});
    EXPECT_EQ(r.exit_code, 0) << name << r.err;
    EXPECT_EQ(ReadFileBytes(report), Expected("october.rep")) << name;
  }
}

// One message for each of 3,000 unknown file echoes: more than the console keeps before it
// writes, in order and whole.
TEST_F(EndToEndTest, ThousandsOfUnknownEchoesAreEachAnnounced) {
  std::vector<aw::HistoryEntry> entries;
  std::string announced;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "UNKNOWN%04d", i);
    entries.push_back(Entry(name, {1, 6, 1995}, 1024, aw::Address{2, 5020, 100, 0}));
    announced += ConsoleLines(std::string("Found unknown fileecho: ") + name + "\n");
  }
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"KNOWN"}, aw::kRecord431, entries, error))
      << error;
  Result r = RunTalvek({P(), ReportArg(out_.File("talvek.rep"))});
  EXPECT_EQ(r.exit_code, 0);
  const size_t first = r.err.find(ConsoleLines("Found unknown fileecho: UNKNOWN0000\n"));
  ASSERT_NE(first, std::string::npos) << r.err.substr(0, 500);
  EXPECT_TRUE(r.err.substr(first) == announced);  // the last messages of the run
}

// Dates 64 years apart differ only in the highest bit of their packed form: each entry is
// counted by its own date, whichever date came before it.
TEST_F(EndToEndTest, EntriesOfDatesThatDifferInTheHighestBitOnly) {
  const auto entry = [](aw::Date date) {
    return Entry("KNOWN", date, 4096, aw::Address{2, 5020, 100, 0}, {aw::Address{2, 5020, 1, 0}});
  };
  const aw::Date y1994{14, 10, 1994};
  const aw::Date y2058{14, 10, 2058};
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"KNOWN"}, aw::kRecord431,
                                     {entry(y1994), entry(y2058), entry(y1994)}, error));
  // The same entries, each year's alone.
  const TempDir only_2058;
  const TempDir only_1994;
  ASSERT_TRUE(
      aw::WriteDataDirectory(only_2058.path(), {"KNOWN"}, aw::kRecord431, {entry(y2058)}, error));
  ASSERT_TRUE(aw::WriteDataDirectory(only_1994.path(), {"KNOWN"}, aw::kRecord431,
                                     {entry(y1994), entry(y1994)}, error));
  for (const auto& [interval, alone] : {std::pair{"/D01-01-2058,31-12-2058", &only_2058},
                                        std::pair{"/D01-01-1994,31-12-1994", &only_1994}}) {
    EXPECT_EQ(ReferenceReport({P(), interval}), ReferenceReport({"-P" + alone->path(), interval}))
        << interval;
  }
}

// The history's name field holds up to 12 characters: names that differ only in the last
// one are two file echoes, known or not.
TEST_F(EndToEndTest, NamesThatDifferOnlyInTheirTwelfthCharacter) {
  const char* const names[] = {"ABCDEFGHIJK1", "ABCDEFGHIJK2", "ABCDEFGHIJK3", "ABCDEFGHIJK4"};
  std::vector<aw::HistoryEntry> entries;
  for (const char* name : names) {
    entries.push_back(Entry(name, {1, 6, 1995}, 1024, aw::Address{2, 5020, 100, 0}));
  }
  std::string error;
  ASSERT_TRUE(
      aw::WriteDataDirectory(data_.path(), {names[0], names[1]}, aw::kRecord431, entries, error));
  const std::string report = ReferenceReport({P()});
  for (const char* name : names) {
    // Each has its one import: half of those of its table, the known or the unknown.
    EXPECT_TRUE(std::regex_search(report, std::regex(std::string(name) + " +1  50\\.0")))
        << name << "\n"
        << report;
  }
}

}  // namespace
}  // namespace talvek

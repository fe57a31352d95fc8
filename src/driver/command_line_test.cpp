#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/platform.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/text_utils.h"
#include "driver/option_table.h"
#include "testing/day.h"
#include "testing/exit_code.h"
#include "testing/fixed_clock.h"
#include "testing/map_environment.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  // The Linux rules, whatever the build's target; tests of other targets switch.
  const ScopedTraits linux_traits_{*FindTarget("Linux")};

  CommandLineTest() : clock_({22, 12, 2026}) {
    for (const char* name : {"fareas.fix", "statfile.fix", "statfile.idx"}) {
      fs_.files[std::string("/work/") + name] = "";
    }
  }

  // Reads the parameters; when they end the run, what ends it.
  ParameterResult Read(std::vector<std::string> args, FileSystem* fs = nullptr) {
    options_ = RunOptions();
    return ReadParameters(args, clock_, fs != nullptr ? *fs : fs_, options_);
  }

  // Reads the parameters, which must not end the run, then completes the options; the exit
  // code, or -1 when that returned.
  int Parse(std::vector<std::string> args) {
    const ParameterResult result = Read(args);
    EXPECT_EQ(result.stop, ParameterStop::kNone) << result.param;
    return ExitCodeOf([&] { CompleteOptions(env_, fs_, console_, options_); });
  }

  MemoryFileSystem fs_;
  MapEnvironment env_;
  FixedClock clock_;
  StringConsole console_;
  RunOptions options_;
};

TEST_F(CommandLineTest, Defaults) {
  ASSERT_EQ(Parse({}), -1);
  EXPECT_EQ(options_.start, D(1, 1, 1980));
  EXPECT_EQ(options_.stop, D(31, 12, 2079));
  EXPECT_EQ(options_.search_path, "/work/");
  EXPECT_EQ(options_.output_name, "Con");
  EXPECT_FALSE(options_.overwrite);
  EXPECT_FALSE(options_.json);
  EXPECT_EQ(options_.interval_text, std::nullopt);
  env_.vars["ALLFIX"] = "/srv/AllFix";
  ASSERT_EQ(Parse({}), -1);  // the files are found in the current directory
  EXPECT_EQ(options_.search_path, "/srv/AllFix/");
}

TEST_F(CommandLineTest, Intervals) {
  const struct {
    const char* param;
    DayNumber start, stop;
    bool dos_only;  // refused on today's command line
  } cases[] = {
      {"/d14-10-94,31-10-94", D(14, 10, 1994), D(31, 10, 1994), false},
      {"-D14-10-94,31-10-94", D(14, 10, 1994), D(31, 10, 1994), false},
      {"/D14-10-1994,31-10-1994", D(14, 10, 1994), D(31, 10, 1994), false},
      {"/D01-01-00,31-12-79", D(1, 1, 2000), D(31, 12, 2079), false},
      {"/D01-01-1600,31-12-1700", D(1, 1, 1600), D(31, 12, 1700), false},  // day 0 first
      {"/D31-12-3999,31-12-3999", kLastValidDay, kLastValidDay, false},
      {"/D14-10-94,14-10-94", D(14, 10, 1994), D(14, 10, 1994), false},  // one day
      {"/D31-10-94,14-10-94", D(31, 10, 1994), D(14, 10, 1994), true},   // selects nothing
      {"/D+1-10-94,31-10-94", D(1, 10, 1994), D(31, 10, 1994), true},    // a number's sign
      {"/D01-10-1994,+1-11-1994", D(1, 10, 1994), D(1, 11, 1994), true},
      {"/D01.10.94,31x10x94", D(1, 10, 1994), D(31, 10, 1994), true},  // any separator
      {"/D01-10-0094,31-10-1994", D(1, 10, 1994), D(31, 10, 1994), true},
      {"/Dall", D(1, 1, 1980), D(31, 12, 2079), false},
      {"/DCW", D(21, 12, 2026), D(27, 12, 2026), false},
      {"/Dcw", D(21, 12, 2026), D(27, 12, 2026), false},
      {"/DPW", D(14, 12, 2026), D(20, 12, 2026), false},
      {"/DCM", D(1, 12, 2026), D(31, 12, 2026), false},
      {"/DPM", D(1, 11, 2026), D(30, 11, 2026), false},
      {"/DCY", D(1, 1, 2026), D(31, 12, 2026), false},
      {"/DPY", D(1, 1, 2025), D(31, 12, 2025), false},
  };
  for (const char* target : {"Linux", "DOS"}) {
    const ScopedTraits traits(*FindTarget(target));
    const bool dos = !Traits().options_need_prefix;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << target << " " << c.param);
      const ParameterResult result = Read({c.param});
      if (c.dos_only && !dos) {
        EXPECT_EQ(result.stop, ParameterStop::kError);
        EXPECT_EQ(result.message, "Error date interval: " + std::string(c.param));
        continue;
      }
      EXPECT_EQ(result.stop, ParameterStop::kNone);
      EXPECT_EQ(options_.start, c.start);
      EXPECT_EQ(options_.stop, c.stop);
      EXPECT_EQ(options_.interval_text, std::string(c.param).substr(2));
    }
  }
  // The last one given counts, as typed.
  EXPECT_EQ(Read({"/DPM", "-d01-01-96,31-12-96"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.interval_text, "01-01-96,31-12-96");
  // Without a prefix only the DOS programs take it for the option.
  const ScopedTraits dos(*FindTarget("DOS"));
  EXPECT_EQ(Read({"D14-10-94,31-10-94"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.start, D(14, 10, 1994));
}

// ISO dates and rolling periods, by the local date of the clock.
TEST_F(CommandLineTest, TodaysIntervalForms) {
  const struct {
    CivilDate today;
    const char* param;
    DayNumber start, stop;
  } cases[] = {
      {{22, 12, 2026}, "-D2026-10-01,2026-10-31", D(1, 10, 2026), D(31, 10, 2026)},
      {{22, 12, 2026}, "-D1600-01-01,3999-12-31", 0, kLastValidDay},
      {{22, 12, 2026}, "-D1d", D(21, 12, 2026), D(21, 12, 2026)},
      {{22, 12, 2026}, "/D7D", D(15, 12, 2026), D(21, 12, 2026)},
      {{1, 3, 2026}, "-D30d", D(30, 1, 2026), D(28, 2, 2026)},  // across a month end
      {{1, 1, 2027}, "-D1d", D(31, 12, 2026), D(31, 12, 2026)},
      {{1, 3, 2024}, "-D0007d", D(23, 2, 2024), D(29, 2, 2024)},
      {{22, 12, 2026}, "-D3660d", D(22, 12, 2026) - 3660, D(21, 12, 2026)},
  };
  for (const auto& c : cases) {
    clock_.Set(c.today);
    SCOPED_TRACE(c.param);
    ASSERT_EQ(Read({c.param}).stop, ParameterStop::kNone);
    EXPECT_EQ(options_.start, c.start);
    EXPECT_EQ(options_.stop, c.stop);
    EXPECT_EQ(options_.interval_text, std::string(c.param).substr(2));
  }
  clock_.Set({22, 12, 2026});
  for (const char* param :
       {"-D0d", "-D3661d", "-D10000d", "-Dd", "-D7", "-D-7d", "-D 7d", "-D7dd",
        "-D2026-10-31,2026-10-01", "-D2026-10-01,01-10-2026", "-D2026/10/01,2026/10/31",
        "-D1599-12-31,2026-10-31", "-D0994-10-01,2026-10-31", "-D2026-1-01,2026-10-31X",
        "-D2026-02-29,2026-03-01"}) {
    const ParameterResult result = Read({param});
    EXPECT_EQ(result.stop, ParameterStop::kError) << param;
    EXPECT_EQ(result.message, "Error date interval: " + std::string(param));
  }
  // The DOS-era programs know neither form.
  const ScopedTraits dos(*FindTarget("DOS"));
  for (const char* param : {"-D7d", "-D2026-10-01,2026-10-31"}) {
    EXPECT_EQ(Read({param}).stop, ParameterStop::kError) << param;
  }
}

TEST_F(CommandLineTest, IntervalErrorsNameTheParameterAsTyped) {
  for (const char* target : {"Linux", "DOS"}) {
    const ScopedTraits traits(*FindTarget(target));
    for (const char* param :
         {"/Dxx", "/DCWX", "/D14-10-94,5-1-95", "/D14-10-94/31-10-94", "/D14-10-94,31-13-94", "/D",
          "-d", "/D14-10-94", "/D14-10-1994,31-10-94", "/D14-10-94,31-10-1994",
          "/D1x-10-94,31-10-94", "/D14-10-1994/31-10-1994", "/D31-02-1995,01-03-1995"}) {
      const ParameterResult result = Read({param, "?"});
      EXPECT_EQ(result.stop, ParameterStop::kError) << param;
      EXPECT_EQ(result.param, param);
      EXPECT_EQ(result.message, "Error date interval: " + std::string(param));
    }
  }
}

// Where options need their prefix (Linux, Win32) and where any parameter that starts with an
// option letter is that option (DOS, DPMI, OS2).
TEST_F(CommandLineTest, WhatEachTargetTakesForAnOption) {
  constexpr ParameterStop N = ParameterStop::kNone;
  constexpr ParameterStop E = ParameterStop::kError;
  constexpr ParameterStop H = ParameterStop::kHelp;
  constexpr ParameterStop U = ParameterStop::kUsage;
  const struct {
    std::vector<std::string> args;
    ParameterStop native_stop;
    const char* native_output;  // null: not given
    ParameterStop dos_stop;
    const char* dos_output;
  } cases[] = {
      {{"october.rep"}, N, "october.rep", N, nullptr},
      {{"daily.rep"}, N, "daily.rep", E, nullptr},
      {{"prev.rep"}, N, "prev.rep", N, nullptr},
      {{"report.txt"}, N, "report.txt", N, "REPORT.TXT"},
      {{"contest.rep"}, N, "contest.rep", N, "CONTEST.REP"},
      {{"-"}, N, "-", N, nullptr},
      {{""}, N, "", N, nullptr},  // a name that cannot be created, never "not given"
      {{"a.rep", "b.rep"}, E, "a.rep", N, "B.REP"},
      {{"-", "b.rep"}, E, "-", N, "B.REP"},
      {{"first", "/"}, E, "first", N, nullptr},
      {{"-q"}, N, nullptr, N, "Q"},
      {{"-v"}, N, nullptr, N, "V"},
      {{"--quiet", "--verbose"}, N, nullptr, N, "-VERBOSE"},
      {{"-Q"}, E, nullptr, N, "Q"},
      {{"-V"}, E, nullptr, N, "V"},
      {{"/q"}, E, nullptr, N, "Q"},
      {{"/v"}, E, nullptr, N, "V"},
      {{"-H"}, E, nullptr, N, "H"},
      {{"-qv"}, E, nullptr, N, "QV"},
      {{"/x", "/Dxx"}, E, nullptr, E, "X"},
      {{"-h"}, H, nullptr, N, "H"},
      {{"--help", "/Dxx"}, H, nullptr, U, nullptr},
      {{"--version", "-q"}, ParameterStop::kVersion, nullptr, ParameterStop::kVersion, nullptr},
      {{"?"}, H, nullptr, U, nullptr},
      {{"-?", "-q"}, H, nullptr, U, nullptr},
      {{"/?"}, H, nullptr, U, nullptr},
      {{"/?x"}, E, nullptr, U, nullptr},
      {{"?x"}, N, "?x", U, nullptr},
      {{"-Ojunk"}, E, nullptr, N, nullptr},
      {{"/Old.rep"}, E, nullptr, N, nullptr},
      {{"-O", "/o"}, N, nullptr, N, nullptr},
      {{"-P"}, E, nullptr, N, nullptr},
      {{"/Oxyz", "-x/Report.Txt"}, E, nullptr, N, "X/REPORT.TXT"},
      {{"/I14-10-1994,31-10-1994"}, E, nullptr, N, "I14-10-1994,31-10-1994"},
      {{"--foo"}, E, nullptr, N, "-FOO"},
      {{"--json"}, N, nullptr, N, "-JSON"},
      {{"--JSON"}, E, nullptr, N, "-JSON"},
      {{"--json=yes"}, E, nullptr, N, "-JSON=YES"},
      {{"-json"}, E, nullptr, N, "JSON"},
      // The report's choices: on the DOS-era programs report names too, the last one counting.
      {{"--links"}, N, nullptr, N, "-LINKS"},
      {{"--top", "5"}, N, nullptr, N, "5"},
      {{"--sort=traffic"}, N, nullptr, N, "-SORT=TRAFFIC"},
      {{"--top", "0"}, E, nullptr, N, "0"},
      {{"--units"}, E, nullptr, N, "-UNITS"},
  };
  NoDosServices no_dos;
  InitCountryCase(no_dos);
  for (const auto& c : cases) {
    for (const char* target : {"Linux", "DOS"}) {
      const ScopedTraits traits(*FindTarget(target));
      const bool native = Traits().options_need_prefix;
      const ParameterResult result = Read(c.args);
      const char* output = native ? c.native_output : c.dos_output;
      SCOPED_TRACE(testing::Message() << target << " " << c.args[0]);
      EXPECT_EQ(result.stop, native ? c.native_stop : c.dos_stop);
      EXPECT_EQ(options_.output_name.value_or("<none>"), output != nullptr ? output : "<none>");
    }
  }
}

TEST_F(CommandLineTest, JsonWhereTheTargetHasIt) {
  for (const TargetTraits& target : AllTargets()) {
    const ScopedTraits traits(target);
    EXPECT_EQ(Read({"--json", "2026"}).stop, ParameterStop::kNone) << target.name;
    EXPECT_EQ(options_.json, target.json_report) << target.name;
    EXPECT_EQ(options_.output_name, "2026") << target.name;
    // The DOS-era programs take it for a report name, as they always did.
    Read({"--json"});
    EXPECT_EQ(options_.output_name.has_value(), !target.json_report) << target.name;
  }
}

TEST_F(CommandLineTest, TheReportsChoices) {
  ASSERT_EQ(Read({"--sections", "systems,links", "--sort=export", "--top", "05", "--units", "auto",
                  "--links", "x.rep"})
                .stop,
            ParameterStop::kNone);
  const ReportChoices& c = options_.choices;
  EXPECT_EQ(c.sections, SectionSet().With(SectionId::kSystems).With(SectionId::kLinks));
  EXPECT_TRUE(c.links);
  EXPECT_EQ(c.sort, SortKey::kExport);
  EXPECT_EQ(c.top, 5);
  EXPECT_EQ(c.units, SizeUnits::kAuto);
  EXPECT_EQ(options_.output_name, "x.rep");
  // The later of two counts; a bad value is an error that names it.
  ASSERT_EQ(Read({"--sort", "count", "--sort", "name"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.choices.sort, SortKey::kName);
  const ParameterResult bad = Read({"--top", "x"});
  EXPECT_EQ(bad.stop, ParameterStop::kError);
  EXPECT_EQ(bad.message, "Invalid value for --top: x (a number of rows from 1 on)");
}

TEST_F(CommandLineTest, OptionLettersStillWorkWithTheirPrefix) {
  ASSERT_EQ(Read({"/O", "-o", "/PSrv/Data", "-d14-10-94,31-10-94", "x.rep"}).stop,
            ParameterStop::kNone);
  EXPECT_TRUE(options_.overwrite);
  EXPECT_EQ(options_.search_path, "Srv/Data/");
  EXPECT_EQ(options_.start, D(14, 10, 1994));
  EXPECT_EQ(options_.output_name, "x.rep");
  // The DOS programs: "out.txt" is the O option, "p.txt" the P option.
  const ScopedTraits dos(*FindTarget("DOS"));
  ASSERT_EQ(Read({"out.txt", "p.txt"}).stop, ParameterStop::kNone);
  EXPECT_TRUE(options_.overwrite);
  EXPECT_EQ(options_.search_path, ".TXT\\");
  EXPECT_FALSE(options_.output_name.has_value());
}

// The first error ends the reading; its line names the parameter as typed.
TEST_F(CommandLineTest, TheErrorNamesTheParameterAsTyped) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"/Dcw", "--Verbose", "-q"}, "Unknown option: --Verbose"},
      {{"-q.rep", "-DcwX"}, "Unknown option: -q.rep"},
      {{"x.rep", "-DcwX", "-q"}, "Error date interval: -DcwX"},
      {{"x.rep", "-/srv/y.rep", "z"}, "More than one report file: -/srv/y.rep"},
      {{"-Ojunk", "--help"}, "Unknown option: -Ojunk"},
  };
  for (const auto& c : cases) {
    const ParameterResult result = Read(c.args);
    EXPECT_EQ(result.stop, ParameterStop::kError) << c.message;
    EXPECT_EQ(result.message, c.message);
  }
}

TEST_F(CommandLineTest, OfQuietAndVerboseTheLaterCounts) {
  EXPECT_EQ(Read({}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.verbosity, Verbosity::kNormal);
  Read({"-q", "-v"});
  EXPECT_EQ(options_.verbosity, Verbosity::kVerbose);
  Read({"--verbose", "--quiet"});
  EXPECT_EQ(options_.verbosity, Verbosity::kQuiet);
}

// Every row of the table is an option of its targets, written as its prefix rule says.
TEST_F(CommandLineTest, TheOptionTable) {
  for (const OptionSpec& row : OptionTable()) {
    std::string param;
    switch (row.prefix) {
      case OptionPrefix::kLetter:
      case OptionPrefix::kLetterOrBare:
        param = "/" + std::string(row.name);
        break;
      case OptionPrefix::kDash:
        param = "-" + std::string(row.name);
        break;
      case OptionPrefix::kDoubleDash:
        param = "--" + std::string(row.name);
        break;
    }
    if (row.value == OptionValue::kJoined) param += row.name == "D" ? "PM" : "x";
    for (const TargetTraits& target : AllTargets()) {
      const ScopedTraits traits(target);
      const std::optional<OptionMatch> match = MatchOption(param);
      const bool has = row.needs == nullptr || target.*row.needs;
      EXPECT_EQ(match.has_value() && match->row == &row, has) << param << " " << target.name;
    }
  }
}

// A parameter "/dir/..." names the report file when /dir is an existing directory, whatever
// the rest of it names; otherwise it is an option. Checked on the host's own directories.
TEST_F(CommandLineTest, RootedPathsByTheirFirstDirectory) {
  if (std::filesystem::path::preferred_separator != '/') {
    GTEST_SKIP() << "the host has no directories below / such as /tmp and /dev";
  }
  const TempDir dir;  // under /tmp
  ASSERT_EQ(dir.path().rfind("/tmp/", 0), 0u) << dir.path();
  std::filesystem::create_directory(dir.File("sub"));
  std::unique_ptr<FileSystem> host = MakeHostFileSystem();
  ASSERT_FALSE(std::filesystem::exists("/P"));
  ASSERT_FALSE(std::filesystem::exists("/D01"));
  const struct {
    std::string param;
    bool path;  // names the report file
    ParameterStop stop;
  } cases[] = {
      {"/dev/null", true, ParameterStop::kNone},
      {dir.File("sub/talvek.rep"), true, ParameterStop::kNone},
      // The first directory exists, the one below it does not: still a path.
      {dir.File("no/such/talvek.rep"), true, ParameterStop::kNone},
      // What follows the first is an existing directory, the first is none: an option.
      {"/P" + dir.File("sub/"), false, ParameterStop::kNone},
      {"/P/srv/allfix/", false, ParameterStop::kNone},
      {"/D01-12-26,21-12-26", false, ParameterStop::kNone},
      {"/D01/12/26,21/12/26", false, ParameterStop::kError},  // an option, but "-" only
      {"/Dcw", false, ParameterStop::kNone},
      {"/O", false, ParameterStop::kNone},
      {"/?/tmp", false, ParameterStop::kError},
      {"/old/reports/weekly.rep", false, ParameterStop::kError},  // never a silent /O
      {"/x" + dir.path(), false, ParameterStop::kError},
      {"/tmp", false, ParameterStop::kError},  // no further "/"
      // Nothing between the first two "/": the root, which is a directory, as POSIX reads it.
      {"//talvek.rep", true, ParameterStop::kNone},
  };
  for (const auto& c : cases) {
    const ParameterResult result = Read({c.param}, host.get());
    EXPECT_EQ(result.stop, c.stop) << c.param;
    EXPECT_EQ(options_.output_name.value_or("<none>"), c.path ? c.param : "<none>") << c.param;
  }
  EXPECT_EQ(Read({"/P" + dir.File("sub/")}, host.get()).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.search_path, dir.File("sub/"));
  EXPECT_EQ(Read({"/D01-12-26,21-12-26"}, host.get()).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.start, D(1, 12, 2026));
  // "-/..." is always a path.
  EXPECT_EQ(Read({"-/P/new/talvek.rep"}, host.get()).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.output_name, "/P/new/talvek.rep");
  // A file is no directory.
  fs_.files["/P"] = "";
  EXPECT_EQ(Read({"/P/srv/allfix/"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.search_path, "/srv/allfix/");
  // Where "/" starts options only, as on DOS and Win32, /dev/null is the D option.
  for (const char* target : {"DOS", "Win32"}) {
    const ScopedTraits traits(*FindTarget(target));
    EXPECT_EQ(Read({"/dev/null"}, host.get()).stop, ParameterStop::kError) << target;
  }
}

TEST_F(CommandLineTest, SearchPath) {
  ASSERT_EQ(Read({"/Pa", "/Pb/"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.search_path, "b/");
  // An empty value is a typo today (a blank after -P), named as typed.
  for (const char* param : {"-P", "/p"}) {
    const ParameterResult result = Read({"/PSrv/Data", param, "--help"});
    EXPECT_EQ(result.stop, ParameterStop::kError);
    EXPECT_EQ(result.message, "Missing directory after " + std::string(param));
  }
  // The DOS-era programs take it for the default.
  const ScopedTraits dos(*FindTarget("DOS"));
  ASSERT_EQ(Read({"/PSrv/Data", "/P"}).stop, ParameterStop::kNone);
  EXPECT_FALSE(options_.search_path.has_value());
  ASSERT_EQ(Parse({"/PSrv/Data", "/P"}), -1);
  EXPECT_EQ(options_.search_path, "/work\\");
}

TEST_F(CommandLineTest, LongDataDirectoriesAreNeverShortened) {
  // The first 255 bytes of the directory hold data files of their own.
  const std::string prefix = "/" + std::string(254, 'd');
  const std::string full = prefix + "/" + std::string(60, 'e');
  fs_.files.clear();
  for (const char* name : {"fareas.fix", "statfile.fix", "statfile.idx"}) {
    fs_.files[prefix + "/" + name] = "";
  }
  ASSERT_EQ(Parse({"/P" + full}), kExitBadInput);
  EXPECT_EQ(options_.search_path, full + "/");
  for (const char* name : {"fareas.fix", "statfile.fix", "statfile.idx"}) {
    fs_.files[full + "/" + name] = "";
  }
  ASSERT_EQ(Parse({"/P" + full}), -1);
  EXPECT_EQ(options_.search_path, full + "/");
  env_.vars["ALLFIX"] = full;
  ASSERT_EQ(Parse({}), -1);
  EXPECT_EQ(options_.search_path, full + "/");
}

TEST_F(CommandLineTest, DosTargetsUpperCaseAndUseBackslashes) {
  const ScopedTraits dos(*FindTarget("DOS"));
  NoDosServices no_dos;
  InitCountryCase(no_dos);
  ASSERT_EQ(Read({"/PC:", "report.txt"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.search_path, "C:");
  EXPECT_EQ(options_.output_name, "REPORT.TXT");
  ASSERT_EQ(Read({"/PC:\\ALLFIX", "/Pd:\\fix"}).stop, ParameterStop::kNone);
  EXPECT_EQ(options_.search_path, "D:\\FIX\\");
  ASSERT_EQ(Read({"-/var/log/x"}).stop, ParameterStop::kNone);  // no absolute POSIX paths
  EXPECT_EQ(options_.output_name, "/VAR/LOG/X");
}

TEST_F(CommandLineTest, Win32KeepsPathsAsTypedWithDrivesUncNamesAndBothSeparators) {
  const ScopedTraits win32(*FindTarget("Win32"));
  ASSERT_EQ(Read({"/PC:\\Fido\\Allfix", "C:\\Fido\\Reports\\Monthly.Rep"}).stop,
            ParameterStop::kNone);
  EXPECT_EQ(options_.search_path, "C:\\Fido\\Allfix\\");
  EXPECT_EQ(options_.output_name, "C:\\Fido\\Reports\\Monthly.Rep");
  const struct {
    const char* param;
    const char* search_path;
  } paths[] = {
      {"/PC:", "C:"},                                          // the drive's current directory
      {"-P\\\\hub\\fido\\allfix", "\\\\hub\\fido\\allfix\\"},  // a UNC name
      {"/PD:\\Fido\\", "D:\\Fido\\"},
      {"/PD:/Fido/Allfix", "D:/Fido/Allfix\\"},  // "/" separates too; ":" and "\" end a name
  };
  for (const auto& p : paths) {
    ASSERT_EQ(Read({p.param}).stop, ParameterStop::kNone) << p.param;
    EXPECT_EQ(options_.search_path, p.search_path) << p.param;
  }
  // A report on drive D: or O: is no option; bytes of the ANSI code page stay as they are,
  // letters of any case too.
  for (const char* name : {"D:\\Reports\\Monthly.Rep", "O:\\x.rep",
                           "C:\\Fido\\B\xFC"
                           "cher.rep"}) {
    ASSERT_EQ(Read({name}).stop, ParameterStop::kNone) << name;
    EXPECT_EQ(options_.output_name, name);
  }
}

TEST_F(CommandLineTest, MissingDataFilesInTheirOrder) {
  const char* messages[] = {"File fares.fix not found.", "File statfile.fix not found.",
                            "File statfile.idx not found."};
  const char* files[] = {"fareas.fix", "statfile.fix", "statfile.idx"};
  fs_.files.clear();
  env_.vars["ALLFIX"] = "/srv/allfix";
  fs_.files["/srv/allfix/other.fix"] = "";
  for (int present = 0; present < 3; ++present) {
    {
      const ScopedTraits dos(*FindTarget("DOS"));
      console_.Clear();
      EXPECT_EQ(Parse({}), kExitBadInput);
      EXPECT_EQ(console_.out(), std::string(messages[present]) + "\r\n");
    }
    // Where errors are explained, the directory searched follows.
    console_.Clear();
    EXPECT_EQ(Parse({}), kExitBadInput);
    EXPECT_EQ(console_.err(), std::string(messages[present]) + "\ntalvek: /srv/allfix/" +
                                  files[present] + ": No such file or directory\n");
    EXPECT_EQ(console_.out(), "");
    fs_.files[std::string("/work/") + files[present]] = "";  // found in the current directory
  }
  EXPECT_EQ(Parse({}), -1);
}

TEST_F(CommandLineTest, FindDataFileSearchesTheCurrentDirectoryThenTheList) {
  MemoryFileSystem fs;
  fs.files["/work/here.fix"] = "";
  fs.files["/b/there.fix"] = "";
  fs.files["/c/last.fix"] = "";
  EXPECT_TRUE(FindDataFile(fs, "/a/", "here.fix"));
  EXPECT_TRUE(FindDataFile(fs, "/a;/b", "there.fix"));
  EXPECT_TRUE(FindDataFile(fs, "/a;/b/;/c", "last.fix"));
  EXPECT_FALSE(FindDataFile(fs, "/a;/b", "last.fix"));
}

TEST_F(CommandLineTest, ConsoleNames) {
  for (const char* target : {"Linux", "DOS"}) {
    const ScopedTraits traits(*FindTarget(target));
    for (const char* name : {"Con", "CON", "con", "cOn"}) EXPECT_TRUE(IsConsoleName(name));
    for (const char* name : {"contest.rep", "Cons", "co", "Con.rep", "xCon", "", "--"}) {
      EXPECT_FALSE(IsConsoleName(name)) << name;
    }
    // A lone "-" where options need their prefix; elsewhere "/-" names a file "-".
    EXPECT_EQ(IsConsoleName("-"), Traits().options_need_prefix) << target;
  }
}

}  // namespace
}  // namespace talvek

#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/text_utils.h"
#include "testing/exit_code.h"
#include "testing/fixed_clock.h"
#include "testing/map_environment.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

namespace talvek {
namespace {

DayNumber D(int day, int month, int year) {
  return DateToDayNumber(day, month, year);
}

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() : clock_({22, 12, 2026}) {
    for (const char* name : {"fareas.fix", "statfile.fix", "statfile.idx"}) {
      fs_.files[std::string("/work/") + name] = "";
    }
  }

  // Parses the parameters; the exit code, or -1 when parsing returned.
  int Parse(std::vector<std::string> args) {
    options_ = RunOptions();
    args_ = std::move(args);
    const CommandLineContext context{args_,  env_,     fs_,
                                     clock_, console_, [this] { console_.Write("<usage>\r\n"); }};
    return ExitCodeOf([&] { ParseCommandLine(context, options_); });
  }

  std::vector<std::string> args_;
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
  env_.vars["ALLFIX"] = "/srv/AllFix";
  ASSERT_EQ(Parse({}), -1);  // the files are found in the current directory
  EXPECT_EQ(options_.search_path, "/srv/AllFix/");
}

TEST_F(CommandLineTest, Intervals) {
  const struct {
    const char* param;
    DayNumber start, stop;
  } cases[] = {
      {"/d14-10-94,31-10-94", D(14, 10, 1994), D(31, 10, 1994)},
      {"-D14-10-94,31-10-94", D(14, 10, 1994), D(31, 10, 1994)},
      {"D14-10-94,31-10-94", D(14, 10, 1994), D(31, 10, 1994)},
      {"/D14-10-1994,31-10-1994", D(14, 10, 1994), D(31, 10, 1994)},
      {"/D01-01-00,31-12-79", D(1, 1, 2000), D(31, 12, 2079)},
      {"/D31-10-94,14-10-94", D(31, 10, 1994), D(14, 10, 1994)},    // accepted; selects nothing
      {"/D01-01-1600,31-12-1700", D(1, 1, 1600), D(31, 12, 1700)},  // the first day is day 0
      {"/D+1-10-94,31-10-94", D(1, 10, 1994), D(31, 10, 1994)},     // a number may have its sign
      {"/D01-10-1994,+1-11-1994", D(1, 10, 1994), D(1, 11, 1994)},
      {"/Dall", D(1, 1, 1980), D(31, 12, 2079)},
      {"/DCW", D(21, 12, 2026), D(27, 12, 2026)},
      {"/Dcw", D(21, 12, 2026), D(27, 12, 2026)},
      {"/DPW", D(14, 12, 2026), D(20, 12, 2026)},
      {"/DCM", D(1, 12, 2026), D(31, 12, 2026)},
      {"/DPM", D(1, 11, 2026), D(30, 11, 2026)},
      {"/DCY", D(1, 1, 2026), D(31, 12, 2026)},
      {"/DPY", D(1, 1, 2025), D(31, 12, 2025)},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Parse({c.param}), -1) << c.param << console_.text();
    EXPECT_EQ(options_.start, c.start) << c.param;
    EXPECT_EQ(options_.stop, c.stop) << c.param;
  }
}

TEST_F(CommandLineTest, IntervalErrors) {
  for (const char* param :
       {"/Dxx", "/DCWX", "/D14-10-94,5-1-95", "/D14-10-94/31-10-94", "/D14-10-94,31-13-94", "/D",
        "/D14-10-94", "data.txt", "/D14-10-1994,31-10-94", "/D14-10-94,31-10-1994",
        "/D1x-10-94,31-10-94", "/D14-10-1994/31-10-1994", "/D31-02-1995,01-03-1995"}) {
    console_.Clear();
    EXPECT_EQ(Parse({param}), kExitBadInput) << param;
    EXPECT_EQ(console_.text(), std::string("<usage>\r\nError date interval: ") + param + "\r\n");
  }
}

TEST_F(CommandLineTest, OptionsAndOutputName) {
  ASSERT_EQ(Parse({"report.txt"}), -1);
  EXPECT_EQ(options_.output_name, "report.txt");  // as typed on Linux
  ASSERT_EQ(Parse({"out.txt"}), -1);
  EXPECT_TRUE(options_.overwrite);
  EXPECT_EQ(options_.output_name, "Con");
  ASSERT_EQ(Parse({"/Oxyz", "-x/Report.Txt"}), -1);
  EXPECT_TRUE(options_.overwrite);
  EXPECT_EQ(options_.output_name, "x/Report.Txt");
  ASSERT_EQ(Parse({"first", "/"}), -1);  // a lone "/" clears the name
  EXPECT_EQ(options_.output_name, "Con");
  ASSERT_EQ(Parse({"/I14-10-1994,31-10-1994"}), -1);
  EXPECT_EQ(options_.output_name, "I14-10-1994,31-10-1994");
  ASSERT_EQ(Parse({"--foo"}), -1);
  EXPECT_EQ(options_.output_name, "-foo");
}

TEST_F(CommandLineTest, AbsolutePathsNameTheReport) {
  ASSERT_EQ(Parse({"/var/log/fido/talvek.rep"}), -1);
  EXPECT_EQ(options_.output_name, "/var/log/fido/talvek.rep");
  ASSERT_EQ(Parse({"-/dev/full"}), -1);
  EXPECT_EQ(options_.output_name, "/dev/full");
  ASSERT_EQ(Parse({"/Dcw", "/O", "/tmp"}), -1);
  EXPECT_TRUE(options_.overwrite);
  EXPECT_EQ(options_.output_name, "tmp");  // no further "/": an ordinary name
  fs_.files["/srv/allfix/fareas.fix"] = "";
  ASSERT_EQ(Parse({"/P/srv/allfix/"}), -1);
  EXPECT_EQ(options_.search_path, "/srv/allfix/");
  ASSERT_EQ(Parse({"/D01/12/26,21/12/26"}), -1);  // still the D option
  EXPECT_EQ(options_.start, D(1, 12, 2026));
  EXPECT_EQ(options_.output_name, "Con");
}

TEST_F(CommandLineTest, SearchPath) {
  ASSERT_EQ(Parse({"p.txt"}), -1);
  EXPECT_EQ(options_.search_path, ".txt/");
  ASSERT_EQ(Parse({"/PSrv/Data", "/P"}), -1);
  EXPECT_EQ(options_.search_path, "/work/");  // /P alone: the default again
  ASSERT_EQ(Parse({"/Pa", "/Pb/"}), -1);
  EXPECT_EQ(options_.search_path, "b/");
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
  ASSERT_EQ(Parse({"/PC:", "report.txt"}), -1);
  EXPECT_EQ(options_.search_path, "C:");
  EXPECT_EQ(options_.output_name, "REPORT.TXT");
  ASSERT_EQ(Parse({"/PC:\\ALLFIX", "/Pd:\\fix"}), -1);
  EXPECT_EQ(options_.search_path, "D:\\FIX\\");
  ASSERT_EQ(Parse({"/var/log/x"}), -1);  // no absolute POSIX paths here
  EXPECT_EQ(options_.output_name, "VAR/LOG/X");
}

TEST_F(CommandLineTest, HelpAndVersion) {
  for (const char* param : {"?", "/?", "-?", "--help"}) {
    console_.Clear();
    EXPECT_EQ(Parse({param, "/Dxx"}), kExitOk) << param;
    EXPECT_EQ(console_.text(), "<usage>\r\n");
  }
  console_.Clear();
  EXPECT_EQ(Parse({"/Dxx", "?"}), kExitBadInput);
  console_.Clear();
  EXPECT_EQ(Parse({"--version"}), kExitOk);
  EXPECT_EQ(console_.text(), "");
}

TEST_F(CommandLineTest, MissingDataFilesInTheirOrder) {
  const char* messages[] = {"File fares.fix not found.\r\n", "File statfile.fix not found.\r\n",
                            "File statfile.idx not found.\r\n"};
  const char* files[] = {"fareas.fix", "statfile.fix", "statfile.idx"};
  fs_.files.clear();
  for (int present = 0; present < 3; ++present) {
    console_.Clear();
    EXPECT_EQ(Parse({}), kExitBadInput);
    EXPECT_EQ(console_.text(), messages[present]);
    fs_.files[std::string("/work/") + files[present]] = "";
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

}  // namespace
}  // namespace talvek

// The ALLFIX data writer: what it refuses leaves everything as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/version.h"
#include "run_talvek.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

RunResult MkData(const std::vector<std::string>& args, const std::string& cwd = "") {
  ChildOptions options;
  options.cwd = cwd;
  return RunProgram(TALVEK_MKDATA, args, options);
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::set<std::string> kWritten = {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"};

TEST(MkDataTest, AFaultyCommandLineWritesNothing) {
  const TempDir scripts;
  scripts.Write("bad.script", "format 431\narea A\nentry A 31-04-1995 F.ZIP 1 1:1/1\n");
  const struct {
    std::vector<std::string> args;  // after the directory
    std::string message;
  } cases[] = {
      {{"--from", "31-02-2020"}, "--from 31-02-2020: not a day"},
      {{"--to", "29-02-2021"}, "--to 29-02-2021: not a day"},
      {{"--from", "01-01-1979"}, "--from 01-01-1979: not a day"},
      {{"--to", "1-1-2000"}, "--to 1-1-2000: not a day"},
      {{"--from", "01-01-2000", "--to", "31-12-1999"}, "--from is after --to"},
      {{"--frob"}, "unknown option --frob"},
      {{"-x"}, "unknown option -x"},
      {{"--areas", "0"}, "--areas 0: not a number from 1 to 100000"},
      {{"--systems", "3"}, "--systems 3: not a number from 4 to 1000000"},
      {{"--entries", "many"}, "--entries many: not a number"},
      {{"--shape", "star"}, "--shape star: hub, random or random-dates"},
      {{"--format", "432"}, "--format 432: 430, 431 or 431os2"},
      {{"--entries"}, "--entries needs a value"},
      {{"another"}, "one directory only"},
      {{"--script", scripts.File("missing")}, "missing: No such file or directory"},
      {{"--script", scripts.File("bad.script")}, "bad.script: line 3: WHEN is dd-mm-yyyy"},
  };
  for (const auto& c : cases) {
    const TempDir parent;
    std::vector<std::string> args = {parent.File("data")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = MkData(args, parent.path());
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_EQ(r.err.rfind("talvek-mkdata: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(Names(parent.path()).empty()) << c.message;
  }
}

TEST(MkDataTest, UsageVersionAndHelpWriteNoData) {
  const std::string version =
      std::string("talvek-mkdata ") + TALVEK_VERSION + std::string(kTextLineEnd);
  const struct {
    std::vector<std::string> args;
    int code;
    std::string RunResult::*stream;
    std::string begins_with;
  } cases[] = {
      {{"--seed", "3"}, 2, &RunResult::err, "usage: talvek-mkdata DIR"},  // no directory
      {{"--version"}, 0, &RunResult::out, version},
      {{"data", "--help"}, 0, &RunResult::out, "usage: talvek-mkdata DIR"},
  };
  for (const auto& c : cases) {
    const TempDir cwd;
    const RunResult r = MkData(c.args, cwd.path());
    EXPECT_EQ(r.exit_code, c.code) << c.args[0];
    EXPECT_EQ((r.*c.stream).rfind(c.begins_with, 0), 0u) << c.args[0];
    EXPECT_TRUE(Names(cwd.path()).empty()) << c.args[0];
  }
  EXPECT_EQ(MkData({"--version"}).out, version);
}

TEST(MkDataTest, ExistingDataFilesAreReplacedOnlyWithForce) {
  const TempDir dir;
  dir.Write("statfile.idx", "an index of another history");
  dir.Write("notes.txt", "kept");
  const RunResult refused = MkData({dir.path(), "--entries", "10"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("not replacing " + dir.File("statfile.idx")), std::string::npos)
      << refused.err;
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"notes.txt", "statfile.idx"}));
  EXPECT_EQ(dir.Read("statfile.idx"), "an index of another history");

  // The old index in its own letter case would be found before the new one: it goes.
  EXPECT_EQ(MkData({dir.path(), "--force", "--entries", "10", "--from", "29-02-2020", "--to",
                    "31-12-2020"})
                .exit_code,
            0);
  std::set<std::string> expected = kWritten;
  expected.insert("notes.txt");
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_EQ(dir.Read("STATFILE.IDX").size(), 10u * 8);
  EXPECT_EQ(RunTalvek({"-P" + dir.path()}).exit_code, 0);

  // Written once, the directory is refused the next time.
  EXPECT_EQ(MkData({dir.path()}).exit_code, 2);
  EXPECT_EQ(dir.Read("STATFILE.IDX").size(), 10u * 8);
}

}  // namespace
}  // namespace talvek

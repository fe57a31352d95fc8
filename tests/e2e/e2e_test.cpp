// Runs the built program on data made by the ALLFIX writer and compares its console output,
// its report file and its exit code with the expected bytes under cases/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "allfix_writer.h"
#include "driver/build_info.h"
#include "run_talvek.h"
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

TEST_F(EndToEndTest, SampleReportOnTheConsole) {
  std::string error;
  Result r = RunTalvek({"-P" + std::string(TALVEK_SAMPLE_DIR), "/D01-01-1996,31-12-1996"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Expected("sample-1996.out"));
}

TEST_F(EndToEndTest, IntervalReportInAFile) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  Result r = RunTalvek({P(), "/D14-10-94,31-10-94", "-" + report});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Expected("october.out"));
  EXPECT_EQ(ReadFile(report), Expected("october.rep"));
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

TEST_F(EndToEndTest, RelativeReportNameInTheCurrentDirectory) {
  MakeData("october.script");
  Options options;
  options.cwd = out_.path();
  EXPECT_EQ(RunTalvek({P(), "/D14-10-1994,31-10-1994", "Talvek.Rep"}, options).exit_code, 0);
  EXPECT_EQ(ReadFile(out_.File("Talvek.Rep")), Expected("october.rep"));
}

TEST_F(EndToEndTest, EmptyTablesStillHaveHeaderAndTrailer) {
  MakeData("october.script");
  Result r = RunTalvek({P(), "/D01-01-80,31-12-80"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.substr(r.out.find('\xFE')), Expected("empty.rep"));
  EXPECT_EQ(r.out.find("Unknwon areas"), std::string::npos);
}

TEST_F(EndToEndTest, OutputInAMissingDirectory) {
  MakeData("october.script");
  const std::string report = out_.File("no/such/talvek.rep");
  Result r = RunTalvek({P(), "-" + report});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("Read history info Complete.\r\nCan't create output file. Error=2\r\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find('\xFE'), std::string::npos);
  struct stat st;
  EXPECT_NE(::stat(report.c_str(), &st), 0);
}

TEST_F(EndToEndTest, FullDisk) {
  MakeData("october.script");
  Result r = RunTalvek({P(), "-/dev/full"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("Can't write output file. Error=28\r\n"), std::string::npos);
}

TEST_F(EndToEndTest, ConsoleOnAFullDisk) {
  MakeData("october.script");
  Options options;
  options.stdout_path = "/dev/full";
  EXPECT_EQ(RunTalvek({P()}, options).exit_code, 2);
}

TEST_F(EndToEndTest, AnAppendThatFailsHalfWayLeavesTheOldReport) {
  MakeData("october.script");
  const std::string report = out_.File("talvek.rep");
  const std::string old = "An old report of many lines.\r\n" + std::string(400, '=') + "\r\n";
  std::ofstream(report, std::ios::binary) << old;
  Options options;
  options.file_size_limit = old.size() + 300;  // the new document is longer
  Result r = RunTalvek({P(), "-" + report}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("Can't write output file. Error=27\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(report), old);
}

TEST_F(EndToEndTest, ExitCodesOfTheFrame) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string tail;
  } cases[] = {
      {{"?"}, 0, "default - screen\r\n"},
      {{"--version"}, 0, "@ATTRIBUTION@\r\n"},
      {{"/Dxx"}, 4, "default - screen\r\nError date interval: /Dxx\r\n"},
      {{"-Pnowhere"}, 4, "@ATTRIBUTION@\r\nFile fares.fix not found.\r\n"},
  };
  Options options;
  options.cwd = out_.path();
  for (const auto& c : cases) {
    Result r = RunTalvek(c.args, options);
    EXPECT_EQ(r.exit_code, c.code) << c.args[0];
    std::string tail = c.tail;
    const std::string attribution(Attribution());
    if (tail.find("@ATTRIBUTION@") == 0) tail.replace(0, 13, attribution);
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << c.args[0];
  }
}

}  // namespace
}  // namespace talvek

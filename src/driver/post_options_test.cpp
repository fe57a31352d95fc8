#include "driver/post_options.h"

#include <gtest/gtest.h>

#include "base/target_traits.h"
#include "driver/command_line.h"
#include "testing/fixed_clock.h"
#include "testing/map_environment.h"
#include "testing/memory_file_system.h"

namespace talvek {
namespace {

class PostOptionsTest : public ::testing::Test {
 protected:
  PostOptionsTest() { fs_.files["/spool/in/readme"] = ""; }

  // The post options of the parameters, as the command line reads them.
  PostOptions Read(const std::vector<std::string>& args) {
    RunOptions options;
    const ParameterResult result = ReadParameters(args, clock_, fs_, options);
    EXPECT_EQ(result.stop, ParameterStop::kNone) << result.message;
    return options.post;
  }

  std::optional<PostRequest> Check(const std::vector<std::string>& args, std::string& error) {
    return CheckPostOptions(Read(args), env_, fs_, error);
  }

  const ScopedTraits linux_traits_{*FindTarget("Linux")};
  const FixedClock clock_{{22, 12, 2026}};
  MemoryFileSystem fs_;
  MapEnvironment env_;
};

TEST_F(PostOptionsTest, ValuesFollowTheNameOrAnEqualsSign) {
  const PostOptions options =
      Read({"--post-dir", "/spool/in", "--post-area=STATS", "--from", "2:5020/52", "--from-name=-x",
            "--to-name", "--subject", "--post-to=1:2/3", "--subject=S", "--origin=O", "--password",
            "P", "--message-size=2000"});
  EXPECT_EQ(options.dir, "/spool/in");
  EXPECT_EQ(options.area, "STATS");
  EXPECT_EQ(options.from, "2:5020/52");
  EXPECT_EQ(options.from_name, "-x");
  EXPECT_EQ(options.to_name, "--subject") << "a value may look like an option";
  EXPECT_EQ(options.to, "1:2/3");
  EXPECT_EQ(options.subject, "S");
  EXPECT_EQ(options.origin, "O");
  EXPECT_EQ(options.password, "P");
  EXPECT_EQ(options.message_size, "2000");
  EXPECT_EQ(options.first_given, "--post-dir");
  EXPECT_EQ(Read({"--origin=O", "--post-dir=/x"}).first_given, "--origin");
  RunOptions run;
  const ParameterResult missing = ReadParameters({"--origin"}, clock_, fs_, run);
  EXPECT_EQ(missing.stop, ParameterStop::kError);
  EXPECT_EQ(missing.message, "Missing value after --origin");
  for (const char* other : {"--from-names=x", "--fromx", "-from", "--post"}) {
    const ParameterResult unknown = ReadParameters({other, "value"}, clock_, fs_, run);
    EXPECT_EQ(unknown.message, "Unknown option: " + std::string(other));
  }
}

TEST_F(PostOptionsTest, DefaultsAndTheEnvironmentsPassword) {
  env_.vars[kPasswordVariable] = "ENVPASS";
  std::string error;
  std::optional<PostRequest> request =
      Check({"--post-dir", "/spool/in", "--post-area", "STATS", "--from", "2:5020/52.1"}, error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->dir, "/spool/in");
  const EchomailPost& post = request->post;
  EXPECT_EQ(post.area, "STATS");
  EXPECT_EQ(post.from, (FidoAddress{2, 5020, 52, 1}));
  EXPECT_EQ(post.to, post.from) << "a local toss";
  EXPECT_EQ(post.from_name, "TALVEK");
  EXPECT_EQ(post.to_name, "All");
  EXPECT_EQ(post.subject, "") << "the interval's, filled in when posting";
  EXPECT_EQ(post.origin, "TALVEK file echo statistics");
  EXPECT_EQ(post.password, "ENVPASS");
  EXPECT_EQ(post.message_size, 16000u);

  request = Check({"--post-dir=/spool/in", "--post-area=STATS", "--from=2:5020/52",
                   "--post-to=2:5020/1", "--from-name=Stats Robot", "--to-name=Sysops",
                   "--subject=Weekly", "--origin=Hub", "--password=", "--message-size=2000"},
                  error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->post.to, (FidoAddress{2, 5020, 1, 0}));
  EXPECT_EQ(request->post.from_name, "Stats Robot");
  EXPECT_EQ(request->post.to_name, "Sysops");
  EXPECT_EQ(request->post.subject, "Weekly");
  EXPECT_EQ(request->post.origin, "Hub");
  EXPECT_EQ(request->post.password, "") << "an empty --password overrides the environment";
  EXPECT_EQ(request->post.message_size, 2000u);
}

TEST_F(PostOptionsTest, BadValuesAreRefusedWithoutShowingThePassword) {
  const std::vector<std::string> base = {"--post-dir", "/spool/in", "--post-area",
                                         "STATS",      "--from",    "2:5020/52"};
  const struct {
    std::vector<std::string> extra;
    const char* error;
  } cases[] = {
      {{"--message-size=1999"}, "--message-size 1999: a number of bytes from 2000 to 1000000"},
      {{"--message-size=1000001"},
       "--message-size 1000001: a number of bytes from 2000 to 1000000"},
      {{"--message-size=2k"}, "--message-size 2k: a number of bytes from 2000 to 1000000"},
      {{"--message-size="}, "--message-size : a number of bytes from 2000 to 1000000"},
      {{"--from=2:5020"}, "--from 2:5020: no address zone:net/node[.point]"},
      {{"--post-to=5020/1"}, "--post-to 5020/1: no address zone:net/node[.point]"},
      {{"--post-area=MY AREA"}, "--post-area MY AREA: an echo tag is printable, without spaces"},
      {{"--post-area="}, "--post-area : an echo tag is printable, without spaces"},
      {{"--from-name=" + std::string(36, 'n')}, "--from-name: 1 to 35 characters"},
      {{"--to-name="}, "--to-name: 1 to 35 characters"},
      {{"--subject=a\rb"}, "--subject: a line of text"},
      {{"--origin="}, "--origin: a line of text"},
      {{"--password=NINECHARS"},
       "--password: at most 8 characters, none of them control characters"},
      {{"--post-dir=/spool/none"}, "--post-dir /spool/none: no such directory"},
      {{"--post-dir=/spool/in/readme"}, "--post-dir /spool/in/readme: no such directory"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string error;
    EXPECT_FALSE(Check(args, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  env_.vars[kPasswordVariable] = "TOOLONGPW";
  std::string error;
  EXPECT_FALSE(Check(base, error));
  EXPECT_EQ(error, "TALVEK_PKT_PASSWORD: at most 8 characters, none of them control characters");
}

TEST_F(PostOptionsTest, PostOptionsNeedTheFolderAndItsAreaAndSender) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--subject=x", "--post-area=STATS"}, "--subject needs --post-dir"},
      {{"--password=x"}, "--password needs --post-dir"},
      {{"--post-dir=/spool/in", "--from=2:5020/52"}, "--post-area is needed with --post-dir"},
      {{"--post-dir=/spool/in", "--post-area=STATS"}, "--from is needed with --post-dir"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Check(c.args, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  std::string error = "stale";
  EXPECT_FALSE(Check({}, error));
  EXPECT_EQ(error, "") << "no post asked for";
}

TEST_F(PostOptionsTest, TheCommandLineReadsThemOnTodaysSystemsOnly) {
  fs_.files["/var/spool/x"] = "";
  const std::vector<std::string> args = {"--post-dir", "/var/spool", "-DPW", "--from=2:5020/52",
                                         "week.rep"};
  for (const char* name : {"Linux", "Win32"}) {
    const ScopedTraits target(*FindTarget(name));
    RunOptions options;
    const ParameterResult result = ReadParameters(args, clock_, fs_, options);
    EXPECT_EQ(result.stop, ParameterStop::kNone) << name << ": " << result.message;
    EXPECT_EQ(options.post.dir, "/var/spool") << name << ": the value is no report path";
    EXPECT_EQ(options.post.from, "2:5020/52") << name;
    EXPECT_EQ(options.output_name, "week.rep") << name;
    EXPECT_EQ(options.start, DateToDayNumber(14, 12, 2026)) << name;
  }
  const ScopedTraits dos(*FindTarget("DOS"));
  RunOptions options;
  ReadParameters(args, clock_, fs_, options);
  EXPECT_FALSE(options.post.dir) << "a DOS program takes --post-dir for its report name";
  EXPECT_EQ(options.post.first_given, "");
}

}  // namespace
}  // namespace talvek

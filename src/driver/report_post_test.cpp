#include "driver/report_post.h"

#include <gtest/gtest.h>

#include "base/target_traits.h"
#include "testing/exit_code.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

namespace talvek {
namespace {

class ReportPostTest : public ::testing::Test {
 protected:
  const ScopedTraits linux_traits_{*FindTarget("Linux")};

  ReportPostTest() {
    console_.SetVerbosity(Verbosity::kVerbose);  // the status line too
    fs_.files["/in/old.pkt"] = "old";
    request_.dir = "/in";
    request_.post.area = "STATS";
    request_.post.from = {2, 5020, 52, 0};
    request_.post.to = request_.post.from;
    request_.post.from_name = "TALVEK";
    request_.post.to_name = "All";
    request_.post.origin = "Origin";
    request_.post.message_size = 2000;
  }

  int Post(std::string_view report) {
    return ExitCodeOf([&] {
      PostReport(fs_, console_, clock_, request_, DateToDayNumber(14, 12, 2026),
                 DateToDayNumber(20, 12, 2026), report);
    });
  }

  // The packets in the folder, by name.
  std::map<std::string, std::string> Packets() const {
    std::map<std::string, std::string> packets;
    for (const auto& [path, bytes] : fs_.files) {
      if (path.rfind("/in/", 0) == 0 && path != "/in/old.pkt") packets[path.substr(4)] = bytes;
    }
    return packets;
  }

  MemoryFileSystem fs_;
  StringConsole console_;
  FixedClock clock_{{22, 12, 2026}};
  PostRequest request_;
};

TEST_F(ReportPostTest, ANewPacketUnderAnEightDigitName) {
  std::string report;
  for (int i = 0; i < 100; ++i) report += std::string(39, 'x') + "\r\n";  // two parts of 2000
  ASSERT_EQ(Post(report), -1);
  const auto packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  const std::string& name = packets.begin()->first;
  EXPECT_EQ(name.size(), 12u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 8u) << name;
  EXPECT_EQ(name.substr(8), ".pkt");
  const std::string& packet = packets.begin()->second;
  EXPECT_NE(packet.find(std::string("File echo traffic 14-12-2026 - 20-12-2026 (1/2)\0", 48)),
            std::string::npos);
  EXPECT_NE(packet.find(std::string("File echo traffic 14-12-2026 - 20-12-2026 (2/2)\0", 48)),
            std::string::npos);
  EXPECT_EQ(console_.text(), "Posted to STATS in " + name + ": 2 messages.\n");
  EXPECT_EQ(fs_.files["/in/old.pkt"], "old");
}

TEST_F(ReportPostTest, TheSubjectGivenAndOneMessage) {
  request_.post.subject = "Weekly";
  ASSERT_EQ(Post("one line\r\n"), -1);
  const auto packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_NE(packets.begin()->second.find(std::string("\0Weekly\0", 8)), std::string::npos);
  EXPECT_EQ(console_.text(), "Posted to STATS in " + packets.begin()->first + ": 1 message.\n");
}

TEST_F(ReportPostTest, QuietRunsSayNothing) {
  console_.SetVerbosity(Verbosity::kQuiet);
  ASSERT_EQ(Post("one line\r\n"), -1);
  EXPECT_EQ(Packets().size(), 1u);
  EXPECT_EQ(console_.text(), "");
}

TEST_F(ReportPostTest, TwoRunsOfOneSecondTakeTwoNames) {
  ASSERT_EQ(Post("one line\r\n"), -1);
  clock_.SetProcess(2);
  ASSERT_EQ(Post("one line\r\n"), -1);
  EXPECT_EQ(Packets().size(), 2u);
}

TEST_F(ReportPostTest, AFailedWriteLeavesNothingAndEndsWithAnIoError) {
  fs_.write_limit = 100;
  EXPECT_EQ(Post("one line\r\n"), 2);
  EXPECT_EQ(Packets().size(), 0u);
  EXPECT_EQ(console_.text(),
            "Can't write packet file. Error=28\ntalvek: /in: No space left on device\n");
}

TEST(PacketNameTest, EightHexadecimalDigitsCountingOn) {
  EXPECT_EQ(PacketName(0x0badcafe, 0), "0badcafe.pkt");
  EXPECT_EQ(PacketName(0x0badcafe, 3), "0badcb01.pkt");
  EXPECT_EQ(PacketName(0xffffffff, 1), "00000000.pkt");
  EXPECT_EQ(DefaultSubject(DateToDayNumber(1, 1, 1980), DateToDayNumber(31, 12, 2079)),
            "File echo traffic 01-01-1980 - 31-12-2079");
}

}  // namespace
}  // namespace talvek

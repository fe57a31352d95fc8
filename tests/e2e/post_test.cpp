// Reports posted into an echo, checked by a real tosser: every packet a test makes is tossed by
// crashmail in a scratch folder, and the messages it stored are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/version.h"
#include "fixtures.h"
#include "report/packet/message_parts.h"
#include "testing/in_process_run.h"

namespace talvek {
namespace {

namespace fs = std::filesystem;

// A message as crashmail stores it: the 190-byte header of a stored message (from, to and
// subject, each ended by a zero within its field), then the text up to a zero.
struct StoredMessage {
  std::string from;
  std::string to;
  std::string subject;
  std::string text;
};

std::string Field(const std::string& bytes, size_t offset, size_t size) {
  const std::string field = bytes.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

// The report's lines in a stored text: those after the leading kludges, before the tear line.
std::string ReportLines(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && text[begin] == '\x01') begin = text.find('\r', begin) + 1;
  const size_t tear = text.rfind("\r--- TALVEK ");
  if (tear == std::string::npos || tear + 1 < begin) return "<no tear line>";
  return text.substr(begin, tear + 1 - begin);
}

// The report file's lines as the messages carry them, ended by CR.
std::string CrLines(std::string report) {
  std::string lines;
  for (const char c : report) {
    if (c != '\n') lines.push_back(c);
  }
  return lines;
}

// A tosser with its areas and dupe base in a scratch folder, as the sysop's would be.
class Tosser {
 public:
  Tosser() {
    for (const char* dir : {"inb", "outb", "tmp", "log", "msg/STATS", "msg/BAD", "msg/NETMAIL"}) {
      fs::create_directories(Path(dir));
    }
    const std::string& t = dir_.path();
    std::ofstream(Path("crashmail.prefs"))
        << "SYSOP \"Test Sysop\"\nLOGFILE \"" << t << "/log/crashmail.log\"\nLOGLEVEL 6\n"
        << "DUPEFILE \"" << t << "/log/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 2\n"
        << "INBOUND \"" << t << "/inb\"\nOUTBOUND \"" << t << "/outb\"\nTEMPDIR \"" << t
        << "/tmp\"\nCREATEPKTDIR \"" << t << "/tmp\"\nPACKETDIR \"" << t << "/outb\"\n"
        << "STATSFILE \"" << t << "/log/stats\"\nAKA 2:5020/52\nDOMAIN \"FidoNet\"\n"
        << "NETMAIL \"NETMAIL\" 2:5020/52 MSG \"" << t << "/msg/NETMAIL\"\n"
        << "AREA \"BAD\" 2:5020/52 MSG \"" << t << "/msg/BAD\"\n"
        << "AREA \"STATS\" 2:5020/52 MSG \"" << t << "/msg/STATS\"\n";
  }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  // Tosses the packets of the folder; they are gone from it afterwards. What the tosser said.
  std::string Toss(const std::string& packets) const {
    const RunResult r = RunProgram(
        TALVEK_CRASHMAIL, {"SETTINGS", Path("crashmail.prefs"), "TOSSDIR", packets, "NOSECURITY"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const auto& entry : fs::directory_iterator(packets)) {
      ADD_FAILURE() << entry.path() << " was not tossed:\n" << r.out;
    }
    return r.out;
  }

  // The messages of an area in the order they were stored.
  std::vector<StoredMessage> Messages(const std::string& area) const {
    std::vector<std::pair<int, std::string>> files;
    for (const auto& entry : fs::directory_iterator(Path("msg/" + area))) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".msg")
        files.emplace_back(std::stoi(name), entry.path().string());
    }
    std::sort(files.begin(), files.end());
    std::vector<StoredMessage> messages;
    for (const auto& [number, path] : files) {
      const std::string bytes = ReadFileBytes(path);
      if (bytes.size() < 190) {
        ADD_FAILURE() << path << " is shorter than a message header";
        continue;
      }
      const size_t end = bytes.find('\0', 190);
      messages.push_back({Field(bytes, 0, 36), Field(bytes, 36, 36), Field(bytes, 72, 72),
                          bytes.substr(190, end == std::string::npos ? end : end - 190)});
    }
    return messages;
  }

 private:
  TempDir dir_;
};

class PostTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(packets_); }

  // Why the packets cannot be tossed here; empty when they can.
  static std::string NoTosser() {
    const std::string crashmail = TALVEK_CRASHMAIL;
    if (crashmail.empty()) return "the native build's tests toss the packets";
    if (crashmail.find("NOTFOUND") == std::string::npos) return "";
    if (InContinuousIntegration()) ADD_FAILURE() << "CI must toss the packets: no crashmail";
    return "crashmail was not found; scripts/install-deps.sh installs it";
  }

  // The parameters, and the options that post into STATS from 2:5020/52.
  std::vector<std::string> WithPost(std::vector<std::string> args) const {
    args.insert(args.end(),
                {"--post-dir", packets_, "--post-area", "STATS", "--from", "2:5020/52"});
    return args;
  }

  // The packets in the folder.
  std::vector<std::string> Packets() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(packets_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The stored messages hold the report: one per part, each part's lines in their order.
  void ExpectParts(const std::vector<StoredMessage>& messages, const std::string& report,
                   size_t size, const std::string& subject) {
    const std::vector<std::string> parts = SplitIntoParts(report, size);
    ASSERT_EQ(messages.size(), parts.size());
    std::string joined;
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].from, "TALVEK");
      EXPECT_EQ(messages[i].to, "All");
      EXPECT_EQ(messages[i].subject, PartSubject(subject, i + 1, messages.size(), 71));
      EXPECT_EQ(ReportLines(messages[i].text), parts[i]) << "part " << i + 1;
      joined += ReportLines(messages[i].text);
    }
    EXPECT_EQ(joined, CrLines(report));
  }

  TempDir data_;
  TempDir out_;
  Tosser tosser_;
  const std::string packets_ = out_.File("inbound");
};

TEST_F(PostTest, AShortReportIsOneMessageInTheArea) {
  if (const std::string why = NoTosser(); !why.empty()) GTEST_SKIP() << why;
  WriteOctoberData(data_.path());
  std::vector<std::string> args = WithPost(
      {"-P" + data_.path(), "-D01-10-1995,31-10-1995", ReportArg(out_.File("talvek.rep")), "-v"});
  const RunResult r = RunTalvek(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> names = Packets();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(r.err.find("Posted to STATS in " + names[0] + ": 1 message."), std::string::npos)
      << r.err;
  tosser_.Toss(packets_);
  EXPECT_TRUE(tosser_.Messages("BAD").empty());
  const std::vector<StoredMessage> messages = tosser_.Messages("STATS");
  ExpectParts(messages, ReadFileBytes(out_.File("talvek.rep")), 16000,
              "File echo traffic 01-10-1995 - 31-10-1995");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("\r--- TALVEK " TALVEK_VERSION
                                  "\r * Origin: TALVEK file echo statistics (2:5020/52)\r"),
            std::string::npos)
      << messages[0].text;
}

TEST_F(PostTest, APointsPacketNamesThePointAsItsOrigin) {
  if (const std::string why = NoTosser(); !why.empty()) GTEST_SKIP() << why;
  WriteOctoberData(data_.path());
  const RunResult r = RunTalvek({"-P" + data_.path(), "--post-dir", packets_, "--post-area",
                                 "STATS", "--from", "2:5020/52.7", "--post-to", "2:5020/52"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string said = tosser_.Toss(packets_);
  EXPECT_NE(said.find(") from 2:5020/52.7 ("), std::string::npos) << said;
  EXPECT_TRUE(tosser_.Messages("BAD").empty());
  const std::vector<StoredMessage> messages = tosser_.Messages("STATS");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text.rfind("\x01MSGID: 2:5020/52.7 ", 0), 0u) << messages[0].text;
  EXPECT_NE(messages[0].text.find(" * Origin: TALVEK file echo statistics (2:5020/52.7)\r"),
            std::string::npos);
  EXPECT_EQ(ReportLines(messages[0].text), CrLines(r.out));
}

TEST_F(PostTest, ThePartsOfALongReportWithTheNamesAndSubjectGiven) {
  if (const std::string why = NoTosser(); !why.empty()) GTEST_SKIP() << why;
  const RunResult made = RunProgram(TALVEK_MKDATA, {data_.path(), "--entries", "20000"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::vector<std::string> args =
      WithPost({"-P" + data_.path(), "--json", "--message-size", "2000", "--from-name",
                "Stats Robot", "--to-name", "Sysops", "--subject", std::string(70, 's'), "--origin",
                "Hub 52", "--password", "PW"});
  const RunResult r = RunTalvek(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.front(), '{') << "the report itself as JSON";
  tosser_.Toss(packets_);
  EXPECT_TRUE(tosser_.Messages("BAD").empty());
  std::vector<StoredMessage> messages = tosser_.Messages("STATS");
  ASSERT_GT(messages.size(), 3u);
  for (StoredMessage& m : messages) {
    EXPECT_EQ(m.from, "Stats Robot");
    EXPECT_EQ(m.to, "Sysops");
    EXPECT_NE(m.text.find(" * Origin: Hub 52 (2:5020/52)\r"), std::string::npos);
    m.from = "TALVEK";
    m.to = "All";
  }
  ExpectParts(messages, ReferenceReport({"-P" + data_.path()}), 2000, std::string(70, 's'));
}

TEST_F(PostTest, TwoRunsInOneSecondAreNoDuplicates) {
  if (const std::string why = NoTosser(); !why.empty()) GTEST_SKIP() << why;
  WriteOctoberData(data_.path());
  std::vector<std::string> args =
      WithPost({"-P" + data_.path(), ReportArg(out_.File("talvek.rep")), "-O"});
  // The packet header holds the second of the run; runs that straddle a second go again.
  std::vector<std::string> names;
  for (int attempt = 0; attempt < 20; ++attempt) {
    for (const std::string& name : Packets()) fs::remove(packets_ + "/" + name);
    ASSERT_EQ(RunTalvek(args).exit_code, 0);
    ASSERT_EQ(RunTalvek(args).exit_code, 0);
    names = Packets();
    ASSERT_EQ(names.size(), 2u);
    const std::string a = ReadFileBytes(packets_ + "/" + names[0]).substr(4, 12);
    const std::string b = ReadFileBytes(packets_ + "/" + names[1]).substr(4, 12);
    if (a == b) break;
    names.clear();
  }
  ASSERT_EQ(names.size(), 2u) << "no two runs in one second";
  tosser_.Toss(packets_);
  EXPECT_TRUE(tosser_.Messages("BAD").empty()) << "a duplicate MSGID goes to BAD";
  EXPECT_EQ(tosser_.Messages("STATS").size(), 2u);
}

TEST_F(PostTest, AHubsWeekInPartsOfTheDefaultSize) {
  if (const std::string why = NoTosser(); !why.empty()) GTEST_SKIP() << why;
  // Its last day the day before the in-process run's "today", 22-12-2026.
  const RunResult made =
      RunProgram(TALVEK_MKDATA, {data_.path(), "--entries", "2000000", "--from", "21-12-2025",
                                 "--to", "21-12-2026", "--areas", "3000", "--systems", "2000"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::vector<std::string> args =
      WithPost({"-P" + data_.path(), "-DPW", ReportArg(out_.File("hub.rep"))});
  InProcessRun run(args);
  ASSERT_EQ(run.Run(), 0) << run.console.text();
  const std::string report = ReadFileBytes(out_.File("hub.rep"));
  ASSERT_GT(report.size(), 300000u);
  tosser_.Toss(packets_);
  EXPECT_TRUE(tosser_.Messages("BAD").empty());
  const std::vector<StoredMessage> messages = tosser_.Messages("STATS");
  EXPECT_GT(messages.size(), 18u);
  ExpectParts(messages, report, 16000, "File echo traffic 14-12-2026 - 20-12-2026");
}

TEST_F(PostTest, NothingIsWrittenForABadPostOption) {
  WriteOctoberData(data_.path());
  std::vector<std::string> args =
      WithPost({"-P" + data_.path(), ReportArg(out_.File("talvek.rep"))});
  args.push_back("--message-size=1999");
  const RunResult r = RunTalvek(args);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.err.find("Error post option: --message-size 1999: a number of bytes from 2000"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(out_.File("talvek.rep")));
  EXPECT_TRUE(Packets().empty());
}

TEST_F(PostTest, AFailedPacketLeavesNoFileAfterTheReport) {
  if (!kChildLimits) GTEST_SKIP() << "no file size limit for a child here";
  WriteOctoberData(data_.path());
  std::vector<std::string> args =
      WithPost({"-P" + data_.path(), ReportArg(out_.File("talvek.rep"))});
  const std::string report = ReferenceReport({"-P" + data_.path()});
  ChildOptions limited;
  limited.file_size_limit = report.size() + 100;  // the report fits, its packet does not
  const RunResult r = RunTalvek(args, limited);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Can't write packet file. Error=" + std::to_string(EFBIG) + "\n" +
                       "talvek: " + packets_ + ": " + SystemErrorText(EFBIG) + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileBytes(out_.File("talvek.rep")), report) << "the report came first";
  EXPECT_TRUE(Packets().empty());
}

}  // namespace
}  // namespace talvek

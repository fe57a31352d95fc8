// Runs killed at any moment: the next run on the report leaves only whole documents in it and
// nothing beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/side_files.h"
#include "fixtures.h"

namespace talvek {
namespace {

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// How many copies of the document the text is, one after the other; -1 when it is anything
// else.
int WholeCopies(const std::string& text, const std::string& document) {
  if (document.empty() || text.size() % document.size() != 0) return -1;
  for (size_t at = 0; at < text.size(); at += document.size()) {
    if (text.compare(at, document.size(), document) != 0) return -1;
  }
  return static_cast<int>(text.size() / document.size());
}

// The lines about the report file, after the banner and the progress.
std::string Warnings(const std::string& err) {
  const size_t at = err.find("talvek: ");
  return at == std::string::npos ? std::string() : err.substr(at);
}

// Starts the program and kills it with SIGKILL after the delay, unless it has ended by then.
void RunAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(TALVEK_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(TALVEK_BINARY, argv.data());
    ::_exit(127);
  }
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

class KilledRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A report of some 150 KB, so that a kill often lands while it is being written.
    allfix_writer::GeneratorOptions options;
    options.areas = 600;
    options.systems = 1500;
    options.entries = 6000;
    std::string error;
    ASSERT_TRUE(allfix_writer::GenerateDataDirectory(data_.path(), options, error)) << error;
  }
  std::string P() const { return "-P" + data_.path(); }

  TempDir data_;
  TempDir out_;
};

TEST_F(KilledRunTest, RunsKilledAtRandomMomentsLeaveWholeDocumentsAndNoSideFiles) {
  const std::string document = ReferenceReport({P()});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunTalvek({P(), "-" + out_.File("timed.rep")}).exit_code, 0);
  const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::filesystem::remove(out_.File("timed.rep"));
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int64_t> moment(0, run_time.count() * 5 / 4);
  const std::string appended = out_.File("appended.rep");
  const std::string replaced = out_.File("replaced.rep");
  // Kills at moments over the whole run, for at most two seconds.
  int runs = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
       std::chrono::steady_clock::now() < until && runs < 200; ++runs) {
    const bool replace = runs % 2 == 1;
    std::vector<std::string> args = {P(), "-" + (replace ? replaced : appended)};
    if (replace) args.push_back("-O");
    RunAndKill(args, std::chrono::microseconds(moment(random)));
  }
  const RunResult last_append = RunTalvek({P(), "-" + appended});
  const RunResult last_replace = RunTalvek({P(), "-" + replaced, "-O"});
  EXPECT_EQ(last_append.exit_code, 0) << last_append.err;
  EXPECT_EQ(last_replace.exit_code, 0) << last_replace.err;
  EXPECT_GE(WholeCopies(ReadFileBytes(appended), document), 1) << runs << " runs killed";
  EXPECT_EQ(ReadFileBytes(replaced), document);
  EXPECT_EQ(Entries(out_.path()), (std::set<std::string>{"appended.rep", "replaced.rep"}))
      << runs << " runs killed";
}

TEST_F(KilledRunTest, TheNextRunSaysWhatItMended) {
  const std::string document = ReferenceReport({P()});
  const std::string report = out_.File("weekly.rep");
  const std::string journal = out_.File(JournalName("weekly.rep"));
  // A killed run's half document after the old one, and its journal.
  out_.Write("weekly.rep", "old\r\n" + document.substr(0, document.size() / 2));
  out_.Write(JournalName("weekly.rep"), JournalText(5));
  RunResult r = RunTalvek({P(), "-" + report});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Warnings(r.err),
            "talvek: " + report + ": cut back a document that a killed run left unfinished\n");
  EXPECT_EQ(ReadFileBytes(report), "old\r\n" + document);
  EXPECT_EQ(Entries(out_.path()), std::set<std::string>{"weekly.rep"});
  // A journal that does not fit: named, left as it is; the report is appended to.
  out_.Write(JournalName("weekly.rep"), JournalText(1 << 30));
  for (const char* replace : {"", "-O"}) {
    std::vector<std::string> args = {P(), "-" + report};
    if (*replace != '\0') args.push_back(replace);
    r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Warnings(r.err),
              "talvek: " + journal + ": left alone: it does not fit " + report + "\n");
    EXPECT_EQ(ReadFileBytes(journal), JournalText(1 << 30));
  }
  EXPECT_EQ(ReadFileBytes(report), document);
}

TEST_F(KilledRunTest, AJournalOrANewFileThatAnotherUserPutBesideTheReportIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of another user";
  constexpr uid_t kNobody = 65534;
  ::chmod(out_.path().c_str(), 01777);
  const std::string report = out_.File("weekly.rep");
  out_.Write("weekly.rep", "a report of many lines\r\n");
  const std::string journal = JournalName("weekly.rep");
  const std::string temporary = TemporaryName("weekly.rep", "Abc123");
  out_.Write(journal, JournalText(0));  // would cut the report to nothing
  out_.Write(temporary, "");
  ASSERT_EQ(::chown(out_.File(journal).c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(out_.File(temporary).c_str(), kNobody, kNobody), 0);
  const RunResult r = RunTalvek({P(), "-" + report});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Warnings(r.err),
            "talvek: " + out_.File(journal) + ": left alone: it does not fit " + report + "\n");
  EXPECT_EQ(ReadFileBytes(report), "a report of many lines\r\n" + ReferenceReport({P()}));
  EXPECT_EQ(Entries(out_.path()), (std::set<std::string>{"weekly.rep", journal, temporary}));
}

}  // namespace
}  // namespace talvek

// Runs killed at any moment: the next run on the report leaves only whole documents in it and
// nothing beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/side_files.h"
#include "fixtures.h"

namespace talvek {
namespace {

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
  ASSERT_EQ(RunTalvek({P(), ReportArg(out_.File("timed.rep"))}).exit_code, 0);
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
    std::vector<std::string> args = {P(), ReportArg(replace ? replaced : appended)};
    if (replace) args.push_back("-O");
    ChildOptions options;
    options.kill_after = std::chrono::microseconds(moment(random));
    RunTalvek(args, options);
  }
  const RunResult last_append = RunTalvek({P(), ReportArg(appended)});
  const RunResult last_replace = RunTalvek({P(), ReportArg(replaced), "-O"});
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
  RunResult r = RunTalvek({P(), ReportArg(report)});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Warnings(r.err),
            ConsoleLines("talvek: " + report +
                         ": cut back a document that a killed run left unfinished\n"));
  EXPECT_EQ(ReadFileBytes(report), "old\r\n" + document);
  EXPECT_EQ(Entries(out_.path()), std::set<std::string>{"weekly.rep"});
  // A journal that does not fit: named, left as it is; the report is appended to.
  out_.Write(JournalName("weekly.rep"), JournalText(1 << 30));
  for (const char* replace : {"", "-O"}) {
    std::vector<std::string> args = {P(), ReportArg(report)};
    if (*replace != '\0') args.push_back(replace);
    r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Warnings(r.err), ConsoleLines("talvek: " + journal +
                                            ": left alone: it does not fit " + report + "\n"));
    EXPECT_EQ(ReadFileBytes(journal), JournalText(1 << 30));
  }
  EXPECT_EQ(ReadFileBytes(report), document);
}

}  // namespace
}  // namespace talvek

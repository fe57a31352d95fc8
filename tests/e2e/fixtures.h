// What end-to-end tests of several files share: data and reference reports, and fixtures on
// data made from a script and on three small data files to damage.
#ifndef TALVEK_TESTS_E2E_FIXTURES_H_
#define TALVEK_TESTS_E2E_FIXTURES_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "allfix_writer.h"
#include "base/target_traits.h"
#include "driver/build_info.h"
#include "run_talvek.h"
#include "testing/banner.h"
#include "testing/history_entry.h"
#include "testing/temp_dir.h"

namespace talvek {

// CI runs every check; elsewhere one whose tool is missing is skipped.
inline bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// The data files of cases/october.script in the directory.
inline void WriteOctoberData(const std::string& dir) {
  std::string error;
  ASSERT_TRUE(allfix_writer::WriteFromScript(
      dir, ReadFileBytes(std::string(TALVEK_E2E_CASES) + "/october.script"), error))
      << error;
}

// The report of a run on the data to a fresh file: what the runs under test must write.
inline std::string ReferenceReport(const std::vector<std::string>& args) {
  const TempDir dir;
  std::vector<std::string> with_report = args;
  with_report.push_back(ReportArg(dir.File("reference.rep")));
  EXPECT_EQ(RunTalvek(with_report).exit_code, 0);
  return dir.Read("reference.rep");
}

// What a report file holds after runs that append to it: "N documents" when it is the old
// content, then documents of the expected ones, each at most once, whole, in any order;
// otherwise where that fails.
inline std::string WholeDocumentsAfter(const std::string& text, const std::string& old,
                                       const std::vector<std::string>& expected) {
  if (text.compare(0, old.size(), old) != 0) return "the old content is gone";
  std::vector<bool> found(expected.size(), false);
  size_t count = 0;
  for (size_t at = old.size(); at < text.size(); ++count) {
    size_t which = 0;
    while (which < expected.size() &&
           (found[which] || text.compare(at, expected[which].size(), expected[which]) != 0)) {
      ++which;
    }
    if (which == expected.size()) return "no whole document at " + std::to_string(at);
    found[which] = true;
    at += expected[which].size();
  }
  return std::to_string(count) + " documents";
}

// The names in a directory.
inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Reports written on the october data.
class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteOctoberData(data_.path()); }
  std::string P() const { return "-P" + data_.path(); }

  TempDir data_;
  TempDir out_;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void MakeData(const std::string& script_name) {
    std::string error;
    ASSERT_TRUE(allfix_writer::WriteFromScript(
        data_.path(), ReadFileBytes(std::string(TALVEK_E2E_CASES) + "/" + script_name), error))
        << error;
  }
  std::string P() const { return "-P" + data_.path(); }

  TempDir data_;
  TempDir out_;
};

namespace aw = allfix_writer;

// A file of NEWFILES from 2:5020/100.
inline aw::HistoryEntry Entry(aw::Date date, std::vector<aw::Address> destinations = {}) {
  return Entry("NEWFILES", date, 4096, aw::Address{2, 5020, 100, 0}, std::move(destinations));
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Where the program runs as another user it must read the data and write the report.
    namespace fs = std::filesystem;
    fs::permissions(data_.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    fs::permissions(out_.path(), fs::perms::all);
    std::string error;
    ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"NEWFILES", "FIDONEWS"}, aw::kRecord431,
                                       entries_, error))
        << error;
  }

  std::string Report() const { return out_.File("talvek.rep"); }
  // The program with the data and a report file; the report must not appear when it fails.
  RunResult Run(const ChildOptions& options = {}, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"-P" + data_.path(), ReportArg(Report())};
    args.insert(args.end(), more.begin(), more.end());
    return RunTalvek(args, options);
  }
  bool ReportExists() const { return std::filesystem::exists(Report()); }

  TempDir data_;
  TempDir out_;
  std::vector<aw::HistoryEntry> entries_ = {Entry({1, 6, 1995}, {{2, 5020, 715, 0}}),
                                            Entry({2, 6, 1995}), Entry({3, 6, 1995})};
};

}  // namespace talvek

#endif  // TALVEK_TESTS_E2E_FIXTURES_H_

// Damaged, truncated, unreadable and oversized input, and resources that run out: each run
// ends with its own message and exit code, and nothing else is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "allfix_writer.h"
#include "base/target_traits.h"
#include "driver/build_info.h"
#include "run_talvek.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

aw::HistoryEntry Entry(aw::Date date, std::vector<aw::Address> destinations = {}) {
  aw::HistoryEntry entry;
  entry.area = "NEWFILES";
  entry.date_time = aw::PackDateTime(date, 12, 0, 0);
  entry.file = "FILE.ZIP";
  entry.size_bytes = 4096;
  entry.origin = {2, 5020, 100, 0};
  entry.destinations = std::move(destinations);
  return entry;
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(data_.path().c_str(), 0755);
    ::chmod(out_.path().c_str(), 0777);
    std::string error;
    ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"NEWFILES", "FIDONEWS"}, aw::kRecord431,
                                       entries_, error))
        << error;
  }

  std::string Banner() const {
    return "TALVEK v." + std::string(Traits().version_tag) + " " + std::string(Attribution()) +
           "\n";
  }
  std::string Report() const { return out_.File("talvek.rep"); }
  // The program with the data and a report file; the report must not appear when it fails.
  RunResult Run(const ChildOptions& options = {}) {
    return RunTalvek({"-P" + data_.path(), "-" + Report()}, options);
  }
  bool ReportExists() const {
    struct stat st;
    return ::stat(Report().c_str(), &st) == 0;
  }

  TempDir data_;
  TempDir out_;
  std::vector<aw::HistoryEntry> entries_ = {Entry({1, 6, 1995}, {{2, 5020, 715, 0}}),
                                            Entry({2, 6, 1995}), Entry({3, 6, 1995})};
};

TEST_F(FaultTest, HistoryShorterThanTheIndexAnnounces) {
  const std::string history = ReadFileBytes(data_.File("STATFILE.FIX"));
  const size_t first_entry = aw::kEntrySize + aw::kAddressSize;
  // Cut at a record boundary, in the middle of a record, and in the first entry's
  // destinations, before its progress line.
  const struct {
    size_t length;
    const char* progress;
  } cases[] = {{first_entry + aw::kEntrySize, "Read history info 0%\r"},
               {first_entry + 20, "Read history info 0%\r"},
               {aw::kEntrySize + 3, ""}};
  ChildOptions on_terminal;
  on_terminal.on_terminal = true;  // where the progress shows
  for (const auto& c : cases) {
    std::ofstream(data_.File("STATFILE.FIX"), std::ios::binary) << history.substr(0, c.length);
    const RunResult r = Run(on_terminal);
    EXPECT_EQ(r.exit_code, 2) << c.length;
    EXPECT_EQ(r.terminal, Banner() + "Read areas list 0%\rRead areas list Complete.\n" +
                              c.progress + "Error in stream. Code: -3 Info: 0\ntalvek: " +
                              data_.File("STATFILE.FIX") + ": unexpected end of file\n")
        << c.length;
    EXPECT_FALSE(ReportExists());
  }
}

TEST_F(FaultTest, AnIndexAnnouncingBillionsOfEntriesFailsQuickly) {
  // A sparse STATFILE.IDX for four billion entries; the run must not try to hold them.
  ASSERT_EQ(::truncate(data_.File("STATFILE.IDX").c_str(), int64_t{8} << 32), 0);
  ChildOptions options;
#if !defined(__SANITIZE_ADDRESS__)
  options.address_space_limit = 256u << 20;
#endif
  const RunResult r = Run(options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Read areas list Complete.\nError in stream. Code: -3 Info: 0\n"),
            std::string::npos);
  EXPECT_FALSE(ReportExists());
}

TEST_F(FaultTest, AreaListSizesThatFitNoFormat) {
  for (size_t size : {size_t{1}, size_t{2463}, size_t{2536}, size_t{2464 + 2535}}) {
    std::ofstream(data_.File("FAREAS.FIX"), std::ios::binary) << std::string(size, 'A');
    const RunResult r = Run();
    EXPECT_EQ(r.exit_code, 3) << size;
    EXPECT_EQ(r.err, Banner() + "Unknown version file FAREAS.FIX.\n") << size;
    EXPECT_FALSE(ReportExists());
  }
}

TEST_F(FaultTest, UnreadableDataFiles) {
  // As root the program runs as nobody, for whom the permissions hold.
  for (const char* name : {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"}) {
    ASSERT_EQ(::chmod(data_.File(name).c_str(), 0000), 0);
    ChildOptions options;
    options.unprivileged = true;
    const RunResult r = Run(options);
    EXPECT_EQ(r.exit_code, 2) << name;
    // Named as opened: the data directory and the name in its own letter case.
    const std::string opened = std::string(name) == "STATFILE.IDX" ? "statfile.idx" : name;
    EXPECT_EQ(r.err.substr(r.err.find("Error")), "Error in stream. Code: -2 Info: 13\ntalvek: " +
                                                     data_.File(opened) + ": Permission denied\n")
        << name;
    EXPECT_FALSE(ReportExists());
    ::chmod(data_.File(name).c_str(), 0644);
  }
}

TEST_F(FaultTest, ReadOnlyDataIsReadAndLeftAsItWas) {
  const char* const names[] = {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"};
  std::vector<std::string> before;
  std::vector<struct stat> stats(3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(::chmod(data_.File(names[i]).c_str(), 0444), 0);
    before.push_back(ReadFileBytes(data_.File(names[i])));
    ::stat(data_.File(names[i]).c_str(), &stats[i]);
  }
  ASSERT_EQ(::chmod(data_.path().c_str(), 0555), 0);
  ChildOptions options;
  options.unprivileged = true;
  const RunResult r = Run(options);
  ::chmod(data_.path().c_str(), 0755);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(ReadFileBytes(Report()).find("     NEWFILES         3 100.0"), std::string::npos);
  for (int i = 0; i < 3; ++i) {
    struct stat now;
    ::stat(data_.File(names[i]).c_str(), &now);
    EXPECT_EQ(ReadFileBytes(data_.File(names[i])), before[i]) << names[i];
    EXPECT_EQ(now.st_mtim.tv_sec, stats[i].st_mtim.tv_sec) << names[i];
    EXPECT_EQ(now.st_mtim.tv_nsec, stats[i].st_mtim.tv_nsec) << names[i];
  }
}

TEST_F(FaultTest, MemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space and ends the process "
                  "itself when memory runs out";
#endif
  // Twelve entries of 65535 different destinations each: 786,420 systems.
  std::vector<aw::HistoryEntry> entries;
  for (uint16_t net = 1; net <= 12; ++net) {
    std::vector<aw::Address> destinations;
    for (uint32_t node = 0; node < 65535; ++node) {
      destinations.push_back({2, net, static_cast<uint16_t>(node), 0});
    }
    entries.push_back(Entry({1, 6, 1995}, destinations));
  }
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"NEWFILES"}, aw::kRecord431, entries, error));
  ChildOptions options;
  options.address_space_limit = 48u << 20;
  const RunResult r = Run(options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.substr(r.err.size() - 20), "Not enought memory.\n");
  EXPECT_FALSE(ReportExists());
  // With room enough the same data is counted.
  EXPECT_EQ(Run().exit_code, 0);
}

}  // namespace
}  // namespace talvek

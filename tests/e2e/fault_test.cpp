// Damaged, truncated and oversized input: each run ends with its own message and exit code,
// and nothing else is written. The faults that only some systems have are in
// posix_fault_test.cpp and win32_fault_test.cpp.
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.h"

namespace talvek {
namespace {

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
  // Where the progress and the status lines show: on a terminal, which only POSIX children
  // have here.
  ChildOptions on_terminal;
  on_terminal.on_terminal = kChildLimits;
  for (const auto& c : cases) {
    std::ofstream(data_.File("STATFILE.FIX"), std::ios::binary) << history.substr(0, c.length);
    const RunResult r = Run(on_terminal);
    EXPECT_EQ(r.exit_code, 2) << c.length;
    const std::string progress = kChildLimits ? std::string(c.progress) : std::string();
    EXPECT_EQ(
        kChildLimits ? r.terminal : r.err,
        Banner() +
            (kChildLimits ? "Read areas list 0%\r" + ConsoleLines("Read areas list Complete.\n")
                          : "") +
            progress +
            ConsoleLines("Error in stream. Code: -3 Info: 0\ntalvek: " +
                         data_.File("STATFILE.FIX") + ": unexpected end of file\n"))
        << c.length;
    EXPECT_FALSE(ReportExists());
  }
}

TEST_F(FaultTest, AnIndexAnnouncingBillionsOfEntriesFailsQuickly) {
  // A sparse STATFILE.IDX for four billion entries; the run must not try to hold them.
  ResizeSparse(data_.File("STATFILE.IDX"), uint64_t{8} << 32);
  ChildOptions options;
#if !defined(__SANITIZE_ADDRESS__)
  if (kChildLimits) options.address_space_limit = 256u << 20;
#endif
  const RunResult r = Run(options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.rfind(Banner() + ConsoleLines("Error in stream. Code: -3 Info: 0\n"), 0), 0u)
      << r.err;
  EXPECT_FALSE(ReportExists());
}

TEST_F(FaultTest, AreaListSizesThatFitNoFormat) {
  for (size_t size : {size_t{1}, size_t{2463}, size_t{2536}, size_t{2464 + 2535}}) {
    std::ofstream(data_.File("FAREAS.FIX"), std::ios::binary) << std::string(size, 'A');
    const RunResult r = Run();
    EXPECT_EQ(r.exit_code, 3) << size;
    // With the file, its size and the record sizes it could have had.
    EXPECT_EQ(r.err,
              Banner() + ConsoleLines("Unknown version file FAREAS.FIX.\ntalvek: " +
                                      NativePath(data_.File("FAREAS.FIX")) + ": " +
                                      std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                                      ", not a multiple of 2535, 2539 or 2464\n"))
        << size;
    EXPECT_FALSE(ReportExists());
  }
}

}  // namespace
}  // namespace talvek

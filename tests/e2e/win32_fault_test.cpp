// The faults of Win32: files that another program holds open, read-only files, a drive that is
// not there. The faults of the POSIX tests that cannot be made here are skipped, with why.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "fixtures.h"
#include "testing/held_open.h"

namespace talvek {
namespace {

// The read-only attribute for as long as it lives.
class ReadOnly {
 public:
  explicit ReadOnly(std::string path) : path_(std::move(path)) {
    set_ = ::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  ~ReadOnly() { ::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
  bool set() const { return set_; }

 private:
  std::string path_;
  bool set_;
};

// The lines of standard error from the one that starts as given, which an error's detail line
// follows.
std::string From(const std::string& err, const std::string& start) {
  const size_t at = err.find(start);
  return at == std::string::npos ? "<no " + start + " in " + err + ">" : err.substr(at);
}

// An error line and its detail line, as the program writes them.
std::string ErrorLines(const std::string& line, const std::string& file, int error) {
  return ConsoleLines(line + "\ntalvek: " + file + ": " + SystemErrorText(error) + "\n");
}

uint64_t LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
}

// A drive letter that names no drive; none of the option letters, so that a path on it given
// without a prefix stays a path.
std::string MissingDrive() {
  const DWORD drives = ::GetLogicalDrives();
  for (const char letter : std::string_view("QRSTUVWXYMNLKJIHGFE")) {
    if ((drives & (1u << (letter - 'A'))) == 0) return std::string(1, letter) + ":";
  }
  return "";
}

TEST_F(FaultTest, DataFilesHeldOpenByAnotherProgram) {
  for (const char* name : {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"}) {
    const HeldOpen held(data_.File(name));
    ASSERT_TRUE(held.held()) << name;
    const RunResult r = Run();
    EXPECT_EQ(r.exit_code, 2) << name;
    // Named as opened: the data directory and the name in its own letter case.
    const std::string opened = std::string(name) == "STATFILE.IDX" ? "statfile.idx" : name;
    EXPECT_EQ(From(r.err, "Error"), ErrorLines("Error in stream. Code: -2 Info: 32",
                                               data_.File(opened), ERROR_SHARING_VIOLATION))
        << name;
    EXPECT_FALSE(ReportExists());
  }
}

TEST_F(FaultTest, ReadOnlyDataIsReadAndLeftAsItWas) {
  const char* const names[] = {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"};
  std::vector<std::unique_ptr<ReadOnly>> read_only;
  std::vector<std::string> before;
  std::vector<uint64_t> times;
  for (const char* name : names) {
    read_only.push_back(std::make_unique<ReadOnly>(data_.File(name)));
    ASSERT_TRUE(read_only.back()->set()) << name;
    before.push_back(ReadFileBytes(data_.File(name)));
    times.push_back(LastWriteTime(data_.File(name)));
  }
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(ReadFileBytes(Report()).find("     NEWFILES         3 100.0"), std::string::npos);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(ReadFileBytes(data_.File(names[i])), before[i]) << names[i];
    EXPECT_NE(times[i], 0u) << names[i];
    EXPECT_EQ(LastWriteTime(data_.File(names[i])), times[i]) << names[i];
  }
}

TEST_F(FaultTest, AReportHeldOpenByAnotherProgramIsLeftAsItWas) {
  const std::string old = "An old report.\r\n";
  for (const bool replace : {false, true}) {
    std::ofstream(Report(), std::ios::binary) << old;
    RunResult r;
    {
      const HeldOpen held(Report());
      ASSERT_TRUE(held.held());
      r = Run({}, replace ? std::vector<std::string>{"/O"} : std::vector<std::string>{});
    }
    EXPECT_EQ(r.exit_code, 2) << replace;
    EXPECT_EQ(From(r.err, "Can't"),
              ErrorLines("Can't create output file. Error=32", Report(), ERROR_SHARING_VIOLATION))
        << replace;
    EXPECT_EQ(ReadFileBytes(Report()), old) << replace;
  }
}

TEST_F(FaultTest, AReadOnlyReportIsLeftAsItWas) {
  const std::string old = "An old report.\r\n";
  std::ofstream(Report(), std::ios::binary) << old;
  const ReadOnly read_only(Report());
  ASSERT_TRUE(read_only.set());
  const HANDLE probe = ::CreateFileA(Report().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    GTEST_SKIP() << "read-only files can be written here (wine running as root)";
  }
  for (const bool replace : {false, true}) {
    const RunResult r =
        Run({}, replace ? std::vector<std::string>{"/O"} : std::vector<std::string>{});
    EXPECT_EQ(r.exit_code, 2) << replace;
    EXPECT_EQ(From(r.err, "Can't"),
              ErrorLines("Can't create output file. Error=5", Report(), ERROR_ACCESS_DENIED))
        << replace;
    EXPECT_EQ(ReadFileBytes(Report()), old) << replace;
  }
}

TEST_F(FaultTest, DataOrReportOnAMissingDrive) {
  const std::string drive = MissingDrive();
  ASSERT_FALSE(drive.empty());
  RunResult r = RunTalvek({"-P" + drive + "\\FIDO\\ALLFIX", Report()});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(From(r.err, "File"),
            ErrorLines("File fares.fix not found.", drive + "\\FIDO\\ALLFIX\\fareas.fix",
                       kMissingDirectoryError));
  EXPECT_FALSE(ReportExists());
  const std::string report = drive + "\\REPORTS\\MONTHLY.REP";
  r = RunTalvek({"-P" + data_.path(), report});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(From(r.err, "Can't"),
            ErrorLines("Can't create output file. Error=" + std::to_string(kMissingDirectoryError),
                       report, kMissingDirectoryError));
}

TEST_F(EndToEndTest, FullDisk) {
  GTEST_SKIP() << "Windows has no device that is always full, as /dev/full";
}

TEST_F(EndToEndTest, ConsoleOnAFullDisk) {
  GTEST_SKIP() << "Windows has no device that is always full, as /dev/full";
}

TEST_F(EndToEndTest, AnAppendThatFailsHalfWayLeavesTheOldReport) {
  GTEST_SKIP() << "Windows has no file-size limit for a process that would stop a write half-way";
}

TEST_F(EndToEndTest, OnATerminalProgressShowsAndBothStreamsKeepTheirOrder) {
  GTEST_SKIP() << "Windows has no pseudo-terminal; that a console window counts as one and NUL "
                  "does not is Win32ConsoleTest.AConsoleWindowIsATerminal and "
                  "Win32ConsoleTest.NulIsNoTerminal";
}

TEST_F(EndToEndTest, OnAUtf8TerminalTheReportIsShownInUtf8) {
  GTEST_SKIP() << "Windows has no pseudo-terminal; a console window is one for "
                  "Win32ConsoleTest.AConsoleWindowIsATerminal";
}

TEST_F(EndToEndTest, NamesNeverReachATerminalAsControlCodes) {
  GTEST_SKIP() << "Windows has no pseudo-terminal; the names' text is StatAppTest's";
}

TEST_F(EndToEndTest, ACommandLineErrorOnATerminal) {
  GTEST_SKIP() << "Windows has no pseudo-terminal; the errors' text is CommandLineErrors'";
}

TEST_F(EndToEndTest, AbsolutePathsByTheirFirstDirectory) {
  GTEST_SKIP() << "on Windows \"/\" starts an option: paths start with a drive or \"\\\"";
}

TEST_F(EndToEndTest, SlashOptionsStayOptions) {
  GTEST_SKIP() << "on Windows no path starts with \"/\", so no option can be taken for one";
}

TEST_F(FaultTest, UnreadableDataFiles) {
  GTEST_SKIP() << "wine does not enforce access control lists; DataFilesHeldOpenByAnotherProgram "
                  "makes the read fail instead";
}

TEST_F(FaultTest, MemoryRunsOut) {
  GTEST_SKIP() << "Windows limits a process's memory only through a job object, whose limit "
                  "wine does not enforce";
}

}  // namespace
}  // namespace talvek

// Where the report lands on Win32: never on a data file, replaced only when complete, appended
// to by several runs at once, and under paths longer than the DOS-era strings. The counterpart
// of report_file_test.cpp, whose links, inodes and limits are POSIX's.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "allfix_writer.h"
#include "base/platform.h"
#include "fixtures.h"
#include "run_talvek.h"
#include "testing/held_open.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace fs = std::filesystem;

// What a directory holds: each entry's bytes, attributes, links and time of last writing.
struct Entry {
  std::string bytes;
  DWORD attributes;
  uintmax_t links;
  uint64_t written;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const std::string& dir) {
  Snapshot snapshot;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().string();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data);
    snapshot[e.path().filename().string()] = {
        e.is_regular_file() ? ReadFileBytes(name) : std::string(), data.dwFileAttributes,
        e.hard_link_count(),
        uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime};
  }
  return snapshot;
}

// Data files, and a hard link to one of them from another directory.
struct LinkedData {
  LinkedData() {
    WriteOctoberData(data.path());
    EXPECT_TRUE(::CreateHardLinkA(out.File("hard.rep").c_str(), data.File("STATFILE.FIX").c_str(),
                                  nullptr));
  }
  std::string DataDirName() const { return fs::path(data.path()).filename().string(); }
  TempDir data;
  TempDir out;
};

// Runs the program with the report parameter, appending and replacing: each run must refuse
// the name and leave both directories as they were.
void ExpectRefused(const LinkedData& d, const std::string& what, const std::string& param,
                   bool in_data) {
  for (const bool overwrite : {false, true}) {
    const Snapshot data_before = Take(d.data.path());
    const Snapshot out_before = Take(d.out.path());
    ChildOptions options;
    options.cwd = in_data ? d.data.path() : d.out.path();
    std::vector<std::string> args = {"-P" + d.data.path(), param};
    if (overwrite) args.push_back("/O");
    const RunResult r = RunTalvek(args, options);
    EXPECT_EQ(r.exit_code, 2) << what;
    EXPECT_NE(r.err.find("Output file is a data file: " + param), std::string::npos) << what << "\n"
                                                                                     << r.err;
    EXPECT_EQ(r.out.find('\xFE'), std::string::npos) << what;
    EXPECT_TRUE(Take(d.data.path()) == data_before) << what;
    EXPECT_TRUE(Take(d.out.path()) == out_before) << what;
  }
}

std::vector<std::string> Names(const Snapshot& snapshot) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : snapshot) names.push_back(name);
  return names;
}

// A program that reads the report without letting it be renamed, as many do: the new report
// cannot take its place, and the former one stays with nothing left beside it.
TEST_F(ReportFileTest, AReplacementThatFailsLeavesTheFormerReport) {
  const std::string report = out_.File("talvek.rep");
  const std::string old = "An old report of many lines.\r\n" + std::string(400, '=') + "\r\n";
  out_.Write("talvek.rep", old);
  ASSERT_TRUE(::SetFileAttributesA(report.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const Snapshot before = Take(out_.path());
  RunResult r;
  {
    const HeldOpen reader(report, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.held());
    r = RunTalvek({P(), "/O", report});
  }
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Can't write output file. Error=32"), std::string::npos) << r.err;
  EXPECT_TRUE(Take(out_.path()) == before);
  // Once it is free it is replaced, hidden as it was.
  EXPECT_EQ(RunTalvek({P(), "/O", report}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(report), ReferenceReport({P()}));
  EXPECT_NE(::GetFileAttributesA(report.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(Names(Take(out_.path())), std::vector<std::string>{"talvek.rep"});
}

// A directory path of exactly length bytes below base.
std::string DeepDirectory(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() < length) {
    const size_t part = std::min<size_t>(100, length - path.size() - 1);
    path += "\\" + std::string(part, 'd');
    ::CreateDirectoryA(path.c_str(), nullptr);
  }
  return path;
}

// The ANSI API takes paths of up to 259 bytes: a report path of that length works, although it
// is longer than the DOS-era strings, and so does the longest data directory whose files' paths
// fit. A longer path gives the system's error, and nothing is written under a shorter name.
TEST_F(ReportFileTest, PathsAsLongAsTheApiAllows) {
  const std::string data = DeepDirectory(data_.path(), MAX_PATH - 1 - 13);  // "\STATFILE.FIX"
  WriteOctoberData(data);
  const std::string report =
      DeepDirectory(out_.path(), MAX_PATH - 1 - 31) + "\\" + std::string(30, 'r');
  ASSERT_EQ(report.size(), size_t{MAX_PATH - 1});
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> args = {"-P" + data, report};
    if (overwrite) args.push_back("/O");
    const RunResult r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(report), ReferenceReport({P()}));
    ::DeleteFileA(report.c_str());
  }
  const std::string too_long = out_.File(std::string(300, 'x'));
  const HANDLE probe = ::CreateFileA(too_long.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_EQ(probe, INVALID_HANDLE_VALUE);
  const std::string system_error = std::to_string(::GetLastError());
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> args = {P(), too_long};
    if (overwrite) args.push_back("/O");
    const RunResult r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("Can't create output file. Error=" + system_error), std::string::npos)
        << r.err;
  }
  EXPECT_EQ(Names(Take(out_.path())), std::vector<std::string>{std::string(100, 'd')});
}

TEST_F(ReportFileTest, RunsAppendingAtOnceEachLandWhole) {
  allfix_writer::GeneratorOptions generated;
  generated.seed = 7;
  generated.systems = 3000;
  generated.entries = 20000;
  generated.random_shape = true;  // every system sends or receives
  std::string error;
  ASSERT_TRUE(allfix_writer::GenerateDataDirectory(data_.path(), generated, error)) << error;
  std::vector<std::string> intervals;
  std::vector<std::string> expected;
  for (int year = 80; year < 88; ++year) {
    intervals.push_back("/D01-01-" + std::to_string(year) + ",31-12-" + std::to_string(year));
    expected.push_back(ReferenceReport({P(), intervals.back()}));
  }
  const std::string old = "An old report.\r\n";
  const std::string report = out_.File("talvek.rep");
  for (int round = 0; round < 3; ++round) {
    out_.Write("talvek.rep", old);
    // In the first round another run holds the report while the runs start: none of them may
    // touch it before it is free, and then they take turns.
    std::unique_ptr<FileSystem> fs = MakeHostFileSystem();
    std::unique_ptr<ReportFile> held;
    if (round == 0) {
      int held_error = 0;
      held = fs->OpenAppend(report, held_error);
      ASSERT_NE(held, nullptr) << held_error;
    }
    std::vector<std::thread> runs;
    std::vector<int> codes(intervals.size(), -1);
    for (size_t i = 0; i < codes.size(); ++i) {
      runs.emplace_back([&, i] { codes[i] = RunTalvek({P(), intervals[i], report}).exit_code; });
    }
    if (held != nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(ReadFileBytes(report) == old) << "written while another run held it";
      held.reset();
    }
    for (std::thread& run : runs) run.join();
    for (size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(codes[i], 0) << "round " << round << ", run " << i;
    }
    // The old content, then each run's document once, in any order.
    EXPECT_EQ(WholeDocumentsAfter(ReadFileBytes(report), old, expected), "8 documents")
        << "round " << round;
  }
}

TEST_F(ReportFileTest, ASymbolicLinkIsReplacedThroughTheLink) {
  ASSERT_TRUE(std::filesystem::create_directory(out_.File("reports")));
  out_.Write("reports\\monthly.rep", "last month\r\n");
  ASSERT_TRUE(
      ::SetFileAttributesA(out_.File("reports\\monthly.rep").c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::string link = out_.File("current.rep");
  ::CreateSymbolicLinkA(link.c_str(), "reports\\monthly.rep",
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (::GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic link could be made here (wine makes none; Windows asks for a "
                    "privilege or developer mode)";
  }
  EXPECT_EQ(RunTalvek({P(), "/O", link}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(out_.File("reports\\monthly.rep")), ReferenceReport({P()}));
  EXPECT_NE(::GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_NE(::GetFileAttributesA(out_.File("reports\\monthly.rep").c_str()) & FILE_ATTRIBUTE_HIDDEN,
            0u);
  EXPECT_EQ(Names(Take(out_.path())), (std::vector<std::string>{"current.rep", "reports"}));
  EXPECT_EQ(Names(Take(out_.File("reports"))), std::vector<std::string>{"monthly.rep"});
}

TEST(ReportDestinationTest, ADataFileIsNeverTheReport) {
  const LinkedData d;
  std::string forward = d.data.File("statfile.idx");
  for (char& c : forward) c = c == '\\' ? '/' : c;
  const struct {
    const char* what;
    std::string param;
    bool in_data;  // run in the data directory, else in out
  } cases[] = {
      {"another letter case", d.data.File("Statfile.Fix"), false},
      {"a relative path", "STATFILE.IDX", true},
      {"a relative path from elsewhere", "..\\" + d.DataDirName() + "\\fareas.fix", false},
      {"an absolute path", d.data.File("STATFILE.IDX"), false},
      {"forward slashes", forward, false},
      {"an extended-length path", "\\\\?\\" + d.data.File("FAREAS.FIX"), false},
      {"a hard link", d.out.File("hard.rep"), false},
  };
  for (const auto& c : cases) ExpectRefused(d, c.what, c.param, c.in_data);
}

TEST(ReportDestinationTest, ASymbolicLinkToADataFileIsNeverTheReport) {
  const LinkedData d;
  const std::string link = d.out.File("link.rep");
  ::CreateSymbolicLinkA(link.c_str(), d.data.File("FAREAS.FIX").c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (::GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic link could be made here (wine makes none; Windows asks for a "
                    "privilege or developer mode)";
  }
  ExpectRefused(d, "a symbolic link", link, false);
}

}  // namespace
}  // namespace talvek

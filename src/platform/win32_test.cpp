#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "base/data_stream.h"
#include "base/platform.h"
#include "base/side_files.h"
#include "testing/held_open.h"
#include "testing/host_disk_test.h"
#include "testing/string_console.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

using Win32FileSystemTest = HostDiskTest;

// What the file systems share is tested in file_system_contract_test.cpp; here, what only
// Windows has: drives, both separators, attributes, NUL, and files held open by others.

TEST_F(Win32FileSystemTest, BothSeparatorsAndAnyCaseInDirectories) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.File("Allfix")));
  dir_.Write("Allfix\\STATFILE.FIX", "history");
  const std::string forward = dir_.path() + "/ALLFIX/statfile.fix";
  EXPECT_TRUE(fs_->IsFile(forward));
  EXPECT_EQ(ReadAll(forward), "history");
  EXPECT_EQ(ReadAll(dir_.path() + "\\allfix/Statfile.Fix"), "history");
  EXPECT_EQ(ReadAll(dir_.File("no\\such\\file")), "<error 3>");
}

TEST_F(Win32FileSystemTest, RelativePathsAndTheCurrentDirectory) {
  const std::string saved = fs_->CurrentDirectory();
  ASSERT_TRUE(::SetCurrentDirectoryA(dir_.path().c_str()));
  dir_.Write("FAREAS.FIX", "here");
  const std::string current = fs_->CurrentDirectory();
  const bool found = fs_->IsFile("fareas.fix");
  const std::string read = ReadAll(".\\FAREAS.FIX");
  ::SetCurrentDirectoryA(saved.c_str());
  EXPECT_EQ(std::filesystem::path(current), std::filesystem::path(dir_.path()));
  EXPECT_TRUE(found);
  EXPECT_EQ(read, "here");
}

TEST_F(Win32FileSystemTest, IdentifyKnowsAFileByItsLinksAndWhileOthersHoldItOpen) {
  dir_.Write("FAREAS.FIX", "areas");
  ASSERT_TRUE(std::filesystem::create_directory(dir_.File("sub")));
  ASSERT_TRUE(
      ::CreateHardLinkA(dir_.File("sub\\hard").c_str(), dir_.File("FAREAS.FIX").c_str(), nullptr));
  FileId file;
  ASSERT_TRUE(fs_->Identify(dir_.File("FAREAS.FIX"), file));
  const HeldOpen held(dir_.File("FAREAS.FIX"));  // by another program
  for (const std::string& name : {dir_.File("sub\\hard"), dir_.File("sub\\..\\FAREAS.FIX"),
                                  dir_.path() + "/sub/../Fareas.fix"}) {
    FileId id;
    EXPECT_TRUE(fs_->Identify(name, id)) << name;
    EXPECT_EQ(id, file) << name;
  }
  FileId dir;
  FileId same_dir;
  ASSERT_TRUE(fs_->Identify(dir_.path() + "\\", dir));
  ASSERT_TRUE(fs_->Identify(dir_.File("sub\\.."), same_dir));
  EXPECT_EQ(dir, same_dir);
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(Win32FileSystemTest, AppendsGoToTheEndAndNulIsWrittenInPlace) {
  dir_.Write("new.txt", "hello");
  int error = 0;
  auto file = fs_->OpenAppend(dir_.File("NEW.TXT"), error);
  ASSERT_NE(file, nullptr);
  char first[2] = {};
  size_t got = 0;
  EXPECT_EQ(file->ReadAt(0, first, 2, got), 0);
  EXPECT_EQ(file->Write("\r\n"), 0);  // at the end, though the read was at the start
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(dir_.Read("new.txt"), "hello\r\n");
  auto device = fs_->OpenAppend("NUL", error);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsRegular());
  EXPECT_EQ(device->Write("into nothing"), 0);
}

// Another run that appends to the report, started in a thread: whether it has finished.
class OtherRun {
 public:
  explicit OtherRun(const std::string& path)
      : thread_([this, path] {
          auto fs = MakeHostFileSystem();
          int error = 0;
          auto file = fs->OpenAppend(path, error);
          if (file != nullptr) file->Write("appended\r\n");
          done_ = true;
        }) {}
  ~OtherRun() { thread_.join(); }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;
  // A run that could take the lock would be done long before.
  bool WaitsAWhile() const {
    ::Sleep(200);
    return !done_;
  }

 private:
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

TEST_F(Win32FileSystemTest, AReportIsLockedWhileItIsOpen) {
  dir_.Write("locked.txt", "");
  int error = 0;
  {
    auto file = fs_->OpenAppend(dir_.File("locked.txt"), error);
    ASSERT_NE(file, nullptr);
    const OtherRun other(dir_.File("locked.txt"));
    EXPECT_EQ(file->Close(), 0);
    EXPECT_TRUE(other.WaitsAWhile());  // held until a failed close has been undone
    file.reset();
  }
  EXPECT_EQ(dir_.Read("locked.txt"), "appended\r\n");
  {
    auto replacement = fs_->Replace(dir_.File("locked.txt"), error);
    ASSERT_NE(replacement, nullptr);
    const OtherRun other(dir_.File("locked.txt"));
    EXPECT_TRUE(other.WaitsAWhile());
    replacement.reset();  // dropped unclosed: the former file stays, and is free again
  }
  EXPECT_EQ(dir_.Read("locked.txt"), "appended\r\nappended\r\n");
  // Readers are not locked out meanwhile.
  auto file = fs_->OpenAppend(dir_.File("locked.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(dir_.Read("locked.txt"), "appended\r\nappended\r\n");
}

TEST_F(Win32FileSystemTest, AReplacementKeepsTheAttributesAndTheCaseOfTheName) {
  dir_.Write("old.txt", "old");
  ASSERT_TRUE(::SetFileAttributesA(dir_.File("old.txt").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  int error = 0;
  auto file = fs_->Replace(dir_.File("OLD.TXT"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("new"), 0);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(dir_.Read("old.txt"), "new");
  EXPECT_EQ(::GetFileAttributesA(dir_.File("old.txt").c_str()) &
                (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
            DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
  file.reset();
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"old.txt"});
  auto device = fs_->Replace("NUL", error);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsRegular());
  EXPECT_EQ(device->Write("into nothing"), 0);
}

// A program that reads the report without letting it be deleted or renamed, as many do:
// the replacement cannot take its place, and the former report stays as it was.
TEST_F(Win32FileSystemTest, AReplacementThatCannotTakeThePlaceLeavesTheFormerFile) {
  dir_.Write("read.txt", "old");
  {
    const HeldOpen reader(dir_.File("read.txt"), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.held());
    int error = 0;
    auto file = fs_->Replace(dir_.File("read.txt"), error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("new"), 0);
    EXPECT_EQ(file->Close(), ERROR_SHARING_VIOLATION);
  }
  EXPECT_EQ(dir_.Read("read.txt"), "old");
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"read.txt"});
}

// What a killed run leaves beside a report, as it leaves it: the next run on the report mends
// it, and leaves alone what a running one holds or what it cannot tell for a killed run's.
TEST_F(Win32FileSystemTest, TheNextRunMendsWhatAKilledOneLeft) {
  const std::string report = dir_.File("weekly.rep");
  const std::string journal = JournalName("weekly.rep");
  for (const bool replace : {false, true}) {
    dir_.Write("weekly.rep", "old\r\nhalf a");
    dir_.Write(journal, JournalText(5));
    dir_.Write(TemporaryName("weekly.rep", "Kil001"), "a killed replacement's");
    int error = 0;
    auto file = replace ? fs_->Replace(report, error) : fs_->OpenAppend(report, error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Mends().size(), 1u);
    EXPECT_TRUE(file->Mends()[0].cut_back);
    EXPECT_EQ(file->Write("next\r\n"), 0);
    EXPECT_EQ(file->Close(), 0);
    file.reset();
    EXPECT_EQ(dir_.Read("weekly.rep"), replace ? "next\r\n" : "old\r\nnext\r\n");
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"weekly.rep"});
  }
  // A journal that does not fit; a new file that a running replacement has open, and one of
  // another report.
  dir_.Write(journal, JournalText(1000));
  const std::string running = TemporaryName("weekly.rep", "Run002");
  const std::string other = TemporaryName("monthly.rep", "Oth003");
  dir_.Write(running, "");
  dir_.Write(other, "");
  {
    const HeldOpen writer(dir_.File(running), 0);
    ASSERT_TRUE(writer.held());
    int error = 0;
    auto file = fs_->OpenAppend(report, error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Mends().size(), 1u);
    EXPECT_FALSE(file->Mends()[0].cut_back);
    EXPECT_EQ(file->Mends()[0].journal, dir_.File(journal));
    EXPECT_EQ(file->Close(), 0);
  }
  EXPECT_EQ(dir_.Read(journal), JournalText(1000));
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"weekly.rep", journal, running, other}));
  ::DeleteFileA(dir_.File(journal).c_str());
  // A replacement killed between its two renames: the former report takes its name back.
  ASSERT_TRUE(::MoveFileA(report.c_str(), dir_.File(AsideName(running)).c_str()));
  int error = 0;
  auto file = fs_->OpenAppend(report, error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("after\r\n"), 0);
  EXPECT_EQ(file->Close(), 0);
  file.reset();
  EXPECT_EQ(dir_.Read("weekly.rep"), "next\r\nafter\r\n");
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"weekly.rep", other}));
}

// A file of more than 4 GiB, sparse: only its last bytes are written.
TEST_F(Win32FileSystemTest, OffsetsBeyondFourGiB) {
  constexpr int64_t kFar = (int64_t{5} << 32) + 12345;
  const std::string name = dir_.File("big.fix");
  const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD ignored = 0;
  ::DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER at;
  at.QuadPart = kFar;
  DWORD written = 0;
  const bool wrote = ::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) &&
                     ::WriteFile(handle, "far away", 8, &written, nullptr);
  ::CloseHandle(handle);
  ASSERT_TRUE(wrote);

  StringConsole console;
  DataStream stream(*fs_, console, name);
  EXPECT_EQ(stream.Size(), kFar + 8);
  stream.Seek(kFar - 2);
  char bytes[10];
  stream.Read(bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, sizeof bytes), std::string("\0\0far away", 10));
  // What a 32-bit offset would have read instead.
  stream.Seek(kFar & 0xFFFFFFFF);
  stream.Read(bytes, 8);
  EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
  EXPECT_EQ(console.text(), "");
}

// The standard handles of the process, pointed elsewhere for as long as it lives.
class StandardHandles {
 public:
  StandardHandles(HANDLE out, HANDLE err)
      : out_(::GetStdHandle(STD_OUTPUT_HANDLE)), err_(::GetStdHandle(STD_ERROR_HANDLE)) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, out);
    ::SetStdHandle(STD_ERROR_HANDLE, err);
  }
  ~StandardHandles() {
    ::SetStdHandle(STD_OUTPUT_HANDLE, out_);
    ::SetStdHandle(STD_ERROR_HANDLE, err_);
  }
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

 private:
  HANDLE out_;
  HANDLE err_;
};

// Both streams get the bytes as written, redirected or not: no CR before an LF, no end of
// file at 0x1A, and in the order written when they reach one file.
TEST(Win32ConsoleTest, BytesGoOutUnchangedAndInOrder) {
  TempDir dir;
  const HANDLE file = ::CreateFileA(dir.File("console").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  int error = -1;
  bool terminal = true;
  {
    const StandardHandles redirected(file, file);
    auto host = MakeHostPlatform(0, nullptr);
    Console& console = host->platform().console;
    terminal = console.StandardErrorIsTerminal();
    console.WriteStandardError("TALVEK\r\n");
    console.WriteStandardError("Read areas list 48%\r");
    error = console.WriteStandardOutput("report\r\n\x1a\nafter");
    console.WriteStandardError(std::string(70000, 'x'));  // more than the buffer
    console.WriteStandardError("\n");
    console.Flush();
  }
  ::CloseHandle(file);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(terminal);
  EXPECT_EQ(dir.Read("console"), "TALVEK\r\nRead areas list 48%\rreport\r\n\x1a\nafter" +
                                     std::string(70000, 'x') + "\n");
}

// NUL is a character device as a console is, but no terminal: progress lines stay away.
TEST(Win32ConsoleTest, NulIsNoTerminal) {
  const HANDLE nul = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  {
    const StandardHandles redirected(nul, nul);
    EXPECT_FALSE(MakeHostPlatform(0, nullptr)->platform().console.StandardErrorIsTerminal());
  }
  ::CloseHandle(nul);
}

TEST(Win32ConsoleTest, AConsoleWindowIsATerminal) {
  const bool made = ::AllocConsole();  // fails when the test has one already
  const HANDLE window =
      ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (window == INVALID_HANDLE_VALUE) {
    if (made) ::FreeConsole();
    GTEST_SKIP() << "no console window here (error " << ::GetLastError() << ")";
  }
  {
    const StandardHandles on_console(window, window);
    EXPECT_TRUE(MakeHostPlatform(0, nullptr)->platform().console.StandardErrorIsTerminal());
  }
  ::CloseHandle(window);
  if (made) ::FreeConsole();
}

TEST(Win32ConsoleTest, AWriteToAClosedOutputReportsTheError) {
  int error = 0;
  {
    const StandardHandles closed(nullptr, nullptr);  // as for a program started without them
    auto host = MakeHostPlatform(0, nullptr);
    host->platform().console.WriteStandardError("lost");
    error = host->platform().console.WriteStandardOutput("report");
  }
  EXPECT_EQ(error, ERROR_INVALID_HANDLE);
}

TEST_F(Win32FileSystemTest, ErrorTextsAreTheSystemsOwn) {
  for (const int error : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                          ERROR_SHARING_VIOLATION, ERROR_FILENAME_EXCED_RANGE}) {
    char text[512];
    DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    ASSERT_GT(length, 2u) << error;
    ASSERT_EQ(std::string(text + length - 2, 2), "\r\n") << error;
    const std::string said = fs_->ErrorText(error);
    EXPECT_EQ(said.find_first_of("\r\n"), std::string::npos) << error;  // one line
    EXPECT_EQ(std::string(text, said.size()), said) << error;
  }
  constexpr int kUnknown = 0x2BADBAD;  // a number without a message
  EXPECT_EQ(fs_->ErrorText(kUnknown), "Error " + std::to_string(kUnknown));
}

TEST_F(Win32FileSystemTest, DirectoriesAreKnown) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.File("Allfix")));
  dir_.Write("FAREAS.FIX", "");
  EXPECT_TRUE(fs_->IsDirectory(dir_.File("ALLFIX")));
  EXPECT_TRUE(fs_->IsDirectory(dir_.path() + "\\"));
  EXPECT_FALSE(fs_->IsDirectory(dir_.File("FAREAS.FIX")));
  EXPECT_FALSE(fs_->IsDirectory(dir_.File("missing")));
}

TEST(Win32PlatformTest, ParametersAndEnvironment) {
  char program[] = "talvek.exe";
  char period[] = "/DPM";
  char path[] = "/PC:\\FIDO\\ALLFIX";
  char* argv[] = {program, period, path, nullptr};
  auto host = MakeHostPlatform(3, argv);
  EXPECT_EQ(host->platform().args, (std::vector<std::string>{"/DPM", "/PC:\\FIDO\\ALLFIX"}));

  const std::string long_value(1000, 'v');  // longer than the first try's buffer
  ASSERT_TRUE(::SetEnvironmentVariableA("TALVEK_TEST_VALUE", long_value.c_str()));
  EXPECT_EQ(host->platform().env.Get("TALVEK_TEST_VALUE"), long_value);
  ASSERT_TRUE(::SetEnvironmentVariableA("TALVEK_TEST_VALUE", "C:\\FIDO"));
  EXPECT_EQ(host->platform().env.Get("TALVEK_TEST_VALUE"), "C:\\FIDO");
  ::SetEnvironmentVariableA("TALVEK_TEST_VALUE", nullptr);
  EXPECT_EQ(host->platform().env.Get("TALVEK_TEST_VALUE"), "");
}

}  // namespace
}  // namespace talvek

// What every file system the program runs on keeps to, tested once against each of them: the
// host's own, the in-memory one that the other tests rely on, and DOS paths on top of the host.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

#include "base/file_system.h"
#include "base/platform.h"
#include "platform/dos_paths.h"
#include "testing/memory_file_system.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

// The error codes that differ from system to system.
struct Errors {
  int read_directory;     // OpenRead of a directory
  int replace_directory;  // Replace of a directory
  int no_directory;       // a report in a directory that does not exist
  int name_taken;         // a publication whose every name is taken
};
#ifdef _WIN32
constexpr Errors kHostErrors = {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND,
                                ERROR_ALREADY_EXISTS};
#else
constexpr Errors kHostErrors = {EISDIR, EISDIR, ENOENT, EEXIST};
#endif

// The host disk: a temporary directory, handled by the test through the standard library.
class HostDisk {
 public:
  static constexpr Errors kErrors = kHostErrors;
  HostDisk() : fs_(MakeHostFileSystem()) {}
  FileSystem& fs() { return *fs_; }
  // The name, relative to the test's directory, as the program is given it.
  virtual std::string Path(const std::string& name) const { return dir_.File(name); }
  void Put(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }
  std::string Get(const std::string& name) const { return dir_.Read(name); }
  void MakeDirectory(const std::string& name) {
    std::filesystem::create_directory(dir_.File(name));
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  virtual ~HostDisk() = default;
  // Another run's file system, as a program started meanwhile has it.
  virtual std::unique_ptr<FileSystem> Another() const { return MakeHostFileSystem(); }

 protected:
  explicit HostDisk(std::unique_ptr<FileSystem> fs) : fs_(std::move(fs)) {}

 private:
  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
};

// A directory's entry named like name in any letter case, as the standard library lists it.
std::optional<std::string> AnyCaseDirectory(const std::string& dir, const std::string& name) {
  const auto lower = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
  };
  std::error_code error;
  // With a "/" after it, as "C:" is the current directory of drive C and "C:/" its root.
  if (std::filesystem::is_directory(dir + name + "/", error)) return dir + name;
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, error)) {
    const std::string found = entry.path().filename().string();
    if (lower(found) == lower(name) && entry.is_directory()) return dir + found;
  }
  return std::nullopt;
}

// The host disk through DOS paths: every name is given with "\" between directories.
class DosPathDisk : public HostDisk {
 public:
  DosPathDisk() : HostDisk(Make()) {}
  std::string Path(const std::string& name) const override {
    std::string path = HostDisk::Path(name);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
  std::unique_ptr<FileSystem> Another() const override { return Make(); }

 private:
  static std::unique_ptr<FileSystem> Make() {
    return MakeDosPathFileSystem(MakeHostFileSystem(), AnyCaseDirectory);
  }
};

// The in-memory disk.
class MemoryDisk {
 public:
  static constexpr Errors kErrors = {EISDIR, EISDIR, ENOENT, EEXIST};
  MemoryDisk() { fs_.directories.insert(kDir); }
  FileSystem& fs() { return fs_; }
  std::string Path(const std::string& name) const { return std::string(kDir) + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) { fs_.files[Path(name)] = bytes; }
  std::string Get(const std::string& name) const {
    const auto it = fs_.files.find(Path(name));
    return it == fs_.files.end() ? std::string() : it->second;
  }
  void MakeDirectory(const std::string& name) { fs_.directories.insert(Path(name)); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    const std::string prefix = std::string(kDir) + "/";
    for (const auto& [path, bytes] : fs_.files) {
      if (path.starts_with(prefix)) names.insert(path.substr(prefix.size()));
    }
    for (const std::string& dir : fs_.directories) {
      if (dir.starts_with(prefix)) names.insert(dir.substr(prefix.size()));
    }
    return names;
  }

 private:
  static constexpr const char* kDir = "/disk";
  MemoryFileSystem fs_;
};

template <typename Disk>
class FileSystemContractTest : public ::testing::Test {
 protected:
  // The first bytes of the file as the file system opens it, or "<error N>".
  std::string ReadAll(const std::string& name) {
    int error = 0;
    auto file = disk_.fs().OpenRead(disk_.Path(name), error);
    if (!file) return "<error " + std::to_string(error) + ">";
    char buffer[64];
    size_t got = 0;
    file->ReadAt(0, buffer, sizeof buffer, got);
    return std::string(buffer, got);
  }
  FileSystem& fs() { return disk_.fs(); }
  std::string Path(const std::string& name) const { return disk_.Path(name); }

  Disk disk_;
};

using HostDisks = ::testing::Types<HostDisk, DosPathDisk>;
using AllDisks = ::testing::Types<HostDisk, DosPathDisk, MemoryDisk>;

class DiskNames {
 public:
  template <typename Disk>
  static std::string GetName(int) {
    if (std::is_same_v<Disk, MemoryDisk>) return "Memory";
    if (std::is_same_v<Disk, DosPathDisk>) return "DosPaths";
#ifdef _WIN32
    return "Win32";
#else
    return "Posix";
#endif
  }
};

TYPED_TEST_SUITE(FileSystemContractTest, AllDisks, DiskNames);

TYPED_TEST(FileSystemContractTest, DataFileNamesMatchInAnyLetterCase) {
  this->disk_.Put("Fareas.Fix", "mixed");
  for (const char* name : {"FAREAS.FIX", "fareas.fix", "Fareas.Fix"}) {
    EXPECT_TRUE(this->fs().IsFile(this->Path(name))) << name;
    EXPECT_EQ(this->ReadAll(name), "mixed") << name;
  }
  EXPECT_FALSE(this->fs().IsFile(this->Path("fareas.fi")));
  EXPECT_FALSE(this->fs().IsFile(this->Path("fareas.fixx")));
  EXPECT_EQ(this->ReadAll("missing"), "<error 2>");
}

TYPED_TEST(FileSystemContractTest, DirectoriesAreNoFiles) {
  this->disk_.MakeDirectory("STATFILE.FIX");
  this->disk_.Put("file", "");
  for (const char* name : {"STATFILE.FIX", "statfile.fix"}) {
    EXPECT_FALSE(this->fs().IsFile(this->Path(name))) << name;
  }
  EXPECT_EQ(this->ReadAll("STATFILE.FIX"),
            "<error " + std::to_string(TypeParam::kErrors.read_directory) + ">");
  EXPECT_TRUE(this->fs().IsDirectory(this->Path("STATFILE.FIX")));
  EXPECT_FALSE(this->fs().IsDirectory(this->Path("file")));
  EXPECT_FALSE(this->fs().IsDirectory(this->Path("none")));
}

TYPED_TEST(FileSystemContractTest, IdentifyKnowsAFileByAnyOfItsNames) {
  this->disk_.Put("FAREAS.FIX", "areas");
  this->disk_.Put("other", "other");
  this->disk_.MakeDirectory("sub");
  FileId file;
  ASSERT_TRUE(this->fs().Identify(this->Path("FAREAS.FIX"), file));
  FileId id;
  EXPECT_TRUE(this->fs().Identify(this->Path("fareas.fix"), id));
  EXPECT_EQ(id, file);
  FileId other;
  ASSERT_TRUE(this->fs().Identify(this->Path("other"), other));
  EXPECT_NE(other, file);
  FileId dir;
  ASSERT_TRUE(this->fs().Identify(this->Path("sub"), dir));
  EXPECT_NE(dir, file);
  EXPECT_NE(dir, other);
  EXPECT_FALSE(this->fs().Identify(this->Path("missing"), id));
}

TYPED_TEST(FileSystemContractTest, AppendedReportFiles) {
  int error = 0;
  auto file = this->fs().OpenAppend(this->Path("new.txt"), error);  // created when missing
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsRegular());
  EXPECT_EQ(file->Write("hello world"), 0);
  EXPECT_EQ(file->Truncate(5), 0);
  EXPECT_EQ(file->Write("!"), 0);  // at the end, after the cut
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(file->Truncate(5), 0);  // also after closing, to undo a failed close
  EXPECT_EQ(file->Write("?"), 0);
  EXPECT_EQ(this->disk_.Get("new.txt"), "hello?");
  file.reset();  // it holds the lock
  file = this->fs().OpenAppend(this->Path("new.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write(" again"), 0);
  int64_t size = 0;
  EXPECT_EQ(file->Size(size), 0);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(this->disk_.Get("new.txt"), "hello? again");
}

TYPED_TEST(FileSystemContractTest, ReplacedReportFiles) {
  this->disk_.Put("old.txt", "old");
  int error = 0;
  {
    auto file = this->fs().Replace(this->Path("old.txt"), error);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsRegular());
    EXPECT_EQ(file->Write("new"), 0);
    EXPECT_EQ(this->disk_.Get("old.txt"), "old");  // until it is closed
  }
  EXPECT_EQ(this->disk_.Get("old.txt"), "old");  // dropped unclosed: nothing changes
  auto file = this->fs().Replace(this->Path("old.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("newer"), 0);
  int64_t size = 0;
  EXPECT_EQ(file->Size(size), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(file->Close(), 0);
  file.reset();
  EXPECT_EQ(this->disk_.Get("old.txt"), "newer");
  file = this->fs().Replace(this->Path("fresh.txt"), error);  // a missing file is created
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Close(), 0);
  file.reset();
  EXPECT_EQ(this->disk_.Get("fresh.txt"), "");
  // No new file is left behind.
  EXPECT_EQ(this->disk_.Names(), (std::set<std::string>{"fresh.txt", "old.txt"}));
  this->disk_.MakeDirectory("folder");
  EXPECT_EQ(this->fs().Replace(this->Path("folder"), error), nullptr);
  EXPECT_EQ(error, TypeParam::kErrors.replace_directory);
  EXPECT_EQ(this->disk_.Names(), (std::set<std::string>{"folder", "fresh.txt", "old.txt"}));
}

std::string PacketName(unsigned n) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x.pkt", n);
  return name;
}

TYPED_TEST(FileSystemContractTest, APublishedFileTakesTheFirstNameFreeInAnyLetterCase) {
  this->disk_.Put("00000000.PKT", "old");
  this->disk_.Put("00000001.pkt", "older");
  const std::string bytes("packet\0bytes", 12);
  std::string name;
  ASSERT_EQ(this->fs().PublishNew(this->Path(""), bytes, PacketName, name), 0);
  EXPECT_EQ(name, "00000002.pkt");
  EXPECT_EQ(this->disk_.Get("00000002.pkt"), bytes);
  EXPECT_EQ(this->disk_.Get("00000000.PKT"), "old");
  EXPECT_EQ(this->disk_.Get("00000001.pkt"), "older");
  EXPECT_EQ(this->disk_.Names(),
            (std::set<std::string>{"00000000.PKT", "00000001.pkt", "00000002.pkt"}));
}

TYPED_TEST(FileSystemContractTest, AFailedPublicationLeavesNoFile) {
  this->disk_.Put("taken.pkt", "old");
  std::string name;
  EXPECT_EQ(this->fs().PublishNew(
                this->Path(""), "new", [](unsigned) { return "TAKEN.PKT"; }, name),
            TypeParam::kErrors.name_taken);
  EXPECT_EQ(this->fs().PublishNew(this->Path("none"), "new", PacketName, name),
            TypeParam::kErrors.no_directory);
  EXPECT_EQ(this->disk_.Get("taken.pkt"), "old");
  EXPECT_EQ(this->disk_.Names(), std::set<std::string>{"taken.pkt"});
}

// Only a disk of directories has one to miss, and other runs to share it with.
template <typename Disk>
using HostFileSystemContractTest = FileSystemContractTest<Disk>;
TYPED_TEST_SUITE(HostFileSystemContractTest, HostDisks, DiskNames);

TYPED_TEST(HostFileSystemContractTest, AReportInAMissingDirectoryFails) {
  int error = 0;
  EXPECT_EQ(this->fs().OpenAppend(this->Path("no/such/dir.txt"), error), nullptr);
  EXPECT_EQ(error, TypeParam::kErrors.no_directory);
  error = 0;
  EXPECT_EQ(this->fs().Replace(this->Path("no/such/dir.txt"), error), nullptr);
  EXPECT_EQ(error, TypeParam::kErrors.no_directory);
}

TYPED_TEST(HostFileSystemContractTest, ARunWaitingForTheLockFindsTheFileThatReplacedTheOldOne) {
  this->disk_.Put("shared.txt", "old\n");
  int error = 0;
  auto replacement = this->fs().Replace(this->Path("shared.txt"), error);
  ASSERT_NE(replacement, nullptr);
  std::atomic<bool> done = false;
  std::thread waiting([&] {
    auto fs = this->disk_.Another();
    int e = 0;
    auto file = fs->OpenAppend(this->Path("shared.txt"), e);
    if (file != nullptr) file->Write("appended\n");
    done = true;
  });
  // A run that could take the lock would be done long before.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  EXPECT_EQ(replacement->Write("new\n"), 0);
  EXPECT_EQ(replacement->Close(), 0);
  waiting.join();
  EXPECT_EQ(this->disk_.Get("shared.txt"), "new\nappended\n");
  EXPECT_EQ(this->disk_.Names(), std::set<std::string>{"shared.txt"});
}

}  // namespace
}  // namespace talvek

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calendar/target_traits.h"
#include "driver/fake_platform.h"
#include "driver/platform.h"

namespace talvek {
namespace {

class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::string ReadAll(const std::string& path) {
    int error = 0;
    auto file = fs_->OpenRead(path, error);
    if (!file) return "<error " + std::to_string(error) + ">";
    char buffer[64];
    size_t got = 0;
    file->ReadAt(0, buffer, sizeof buffer, got);
    return std::string(buffer, got);
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = MakeHostFileSystem();
};

TEST_F(PosixFileSystemTest, DataFileNamesMatchWithoutRegardToCase) {
  dir_.Write("Fareas.Fix", "mixed");
  EXPECT_TRUE(fs_->IsFile(dir_.File("FAREAS.FIX")));
  EXPECT_TRUE(fs_->IsFile(dir_.File("fareas.fix")));
  EXPECT_EQ(ReadAll(dir_.File("FAREAS.FIX")), "mixed");
  // The exact name first, then the first match by bytes.
  dir_.Write("fAREAS.FIX", "second");
  EXPECT_EQ(ReadAll(dir_.File("fareas.fix")), "mixed");  // "F" < "f"
  dir_.Write("fareas.fix", "exact");
  EXPECT_EQ(ReadAll(dir_.File("fareas.fix")), "exact");
  EXPECT_FALSE(fs_->IsFile(dir_.File("fareas.fi")));
  EXPECT_EQ(ReadAll(dir_.File("missing")), "<error 2>");
}

TEST_F(PosixFileSystemTest, DirectoriesAreNoFiles) {
  ::mkdir(dir_.File("STATFILE.FIX").c_str(), 0777);
  EXPECT_FALSE(fs_->IsFile(dir_.File("statfile.fix")));
  EXPECT_FALSE(fs_->IsFile(dir_.File("STATFILE.FIX")));
  EXPECT_EQ(ReadAll(dir_.File("STATFILE.FIX")), "<error 21>");
  dir_.Write("statfile.FIX", "file");  // a file beside the directory is found
  EXPECT_EQ(ReadAll(dir_.File("STATFILE.FIX")), "file");
  ::symlink(dir_.File("statfile.FIX").c_str(), dir_.File("link.fix").c_str());
  EXPECT_TRUE(fs_->IsFile(dir_.File("LINK.FIX")));
}

TEST_F(PosixFileSystemTest, DirectoriesAreUsedAsGiven) {
  ::mkdir(dir_.File("Data").c_str(), 0777);
  dir_.Write("Data/FAREAS.FIX", "x");
  EXPECT_TRUE(fs_->IsFile(dir_.File("Data/fareas.fix")));
  EXPECT_FALSE(fs_->IsFile(dir_.File("data/fareas.fix")));
}

TEST_F(PosixFileSystemTest, EmulatedDosPathsTakeBackslashesAndAnyCase) {
  const ScopedTraits dos(*FindTarget("DOS"));
  ::mkdir(dir_.File("Data").c_str(), 0777);
  dir_.Write("Data/fareas.fix", "dos");
  EXPECT_EQ(ReadAll(dir_.path() + "\\DATA\\FAREAS.FIX"), "dos");
}

TEST_F(PosixFileSystemTest, ReportFiles) {
  int error = 0;
  EXPECT_EQ(fs_->OpenAppend(dir_.File("new.txt"), error), nullptr);
  EXPECT_EQ(error, ENOENT);
  auto file = fs_->Create(dir_.File("new.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsRegular());
  EXPECT_EQ(file->Write("hello world"), 0);
  EXPECT_EQ(file->Truncate(5), 0);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(file->Truncate(4), 0);  // also after closing
  EXPECT_EQ(dir_.Read("new.txt"), "hell");
  struct stat st;
  ASSERT_EQ(::stat(dir_.File("new.txt").c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  auto device = fs_->OpenAppend("/dev/null", error);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsRegular());
  EXPECT_EQ(fs_->Create(dir_.File("no/such/dir.txt"), error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace talvek

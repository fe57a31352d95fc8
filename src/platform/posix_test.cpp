#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "base/data_stream.h"
#include "base/platform.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "testing/temp_dir.h"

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

TEST_F(PosixFileSystemTest, IdentifyKnowsAFileByAnyOfItsNames) {
  dir_.Write("FAREAS.FIX", "areas");
  dir_.Write("other", "other");
  ::mkdir(dir_.File("sub").c_str(), 0777);
  ::symlink(dir_.File("FAREAS.FIX").c_str(), dir_.File("sub/link").c_str());
  ::link(dir_.File("FAREAS.FIX").c_str(), dir_.File("sub/hard").c_str());
  FileId file;
  ASSERT_TRUE(fs_->Identify(dir_.File("FAREAS.FIX"), file));
  for (const std::string& name : {dir_.File("fareas.fix"), dir_.File("sub/link"),
                                  dir_.File("sub/hard"), dir_.File("sub/../FAREAS.FIX")}) {
    FileId id;
    EXPECT_TRUE(fs_->Identify(name, id)) << name;
    EXPECT_EQ(id, file) << name;
  }
  FileId other;
  ASSERT_TRUE(fs_->Identify(dir_.File("other"), other));
  EXPECT_NE(other, file);
  FileId dir;
  FileId same_dir;
  ASSERT_TRUE(fs_->Identify(dir_.path() + "/", dir));
  ASSERT_TRUE(fs_->Identify(dir_.File("sub/.."), same_dir));
  EXPECT_EQ(dir, same_dir);
  EXPECT_FALSE(fs_->Identify(dir_.File("missing"), dir));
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
  EXPECT_EQ(file->Write("o!"), 0);
  EXPECT_EQ(dir_.Read("new.txt"), "hello!");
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

// Runs the action in a child process whose standard output is kept; its exit code.
int RunInChild(const std::function<void()>& action, std::string& output) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    action();
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(PosixMappedFileTest, AFileCutShortUnderItsWindowEndsTheProgramAsAFailedRead) {
  // Where the file is cut, and which byte of the window is then read: the first byte past the
  // new end is already past it.
  const struct {
    off_t cut_to;
    int64_t read_at;
  } cases[] = {{4096, 70000}, {65536, 65536}, {65536, 131071}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cut to " << c.cut_to << ", read at " << c.read_at);
    TempDir dir;
    dir.Write("big", std::string(3 * 65536, 'x'));
    std::string output;
    const int code = RunInChild(
        [&] {
          auto host = MakeHostPlatform(0, nullptr);
          Console& console = host->platform().console;
          console.Write("Read history info 0%\r");
          DataStream stream(host->platform().fs, console, dir.File("big"), 4096, 2 * 65536);
          stream.View(10);
          ::truncate(dir.File("big").c_str(), c.cut_to);  // another program cuts the file
          stream.Seek(c.read_at);
          const volatile uint8_t* gone = stream.View(1);  // a page that is no longer there
          std::printf("%d", gone[0]);
        },
        output);
    EXPECT_EQ(code, kExitIoError);
    EXPECT_EQ(output, "Read history info 0%\rError in stream. Code: -3 Info: 0\r\n");
  }
}

}  // namespace
}  // namespace talvek

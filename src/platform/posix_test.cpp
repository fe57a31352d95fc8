#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "base/data_stream.h"
#include "base/platform.h"
#include "base/program_exit.h"
#include "base/side_files.h"
#include "base/target_traits.h"
#include "platform/report_steps.h"
#include "testing/exit_code.h"
#include "testing/host_disk_test.h"
#include "testing/string_console.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

using PosixFileSystemTest = HostDiskTest;

// What the file systems share is tested in file_system_contract_test.cpp; here, what only a
// POSIX disk has: names that differ only in case, links, modes, devices and flock.

TEST_F(PosixFileSystemTest, TheExactNameFirstThenTheFirstByBytes) {
  // Made in an order that is neither the order of their bytes nor its reverse, so that the
  // order of the directory's entries does not give the first by bytes by chance.
  for (const char* name :
       {"fAREAS.FIX", "FaREAS.FIX", "FAREAS.fix", "FAReas.FIX", "fareaS.FIX", "FAREAs.FIX"}) {
    dir_.Write(name, name);
  }
  EXPECT_EQ(ReadAll(dir_.File("Fareas.fix")), "FAREAS.fix");
  dir_.Write("Fareas.fix", "exact");
  EXPECT_EQ(ReadAll(dir_.File("Fareas.fix")), "exact");
  EXPECT_EQ(ReadAll(dir_.File("FAREAS.FIX")), "FAREAS.fix");
}

// Only the letters of ASCII have another case: "{" is no "[", nor "\xE0" a "\xC0".
TEST_F(PosixFileSystemTest, OnlyAsciiLettersMatchInAnotherCase) {
  dir_.Write("AREAS{", "brace");
  dir_.Write("AREAS\xE0", "latin");
  EXPECT_FALSE(fs_->IsFile(dir_.File("areas[")));
  EXPECT_FALSE(fs_->IsFile(dir_.File("areas\xC0")));
  EXPECT_TRUE(fs_->IsFile(dir_.File("areas{")));
  EXPECT_TRUE(fs_->IsFile(dir_.File("areas\xE0")));
}

TEST_F(PosixFileSystemTest, AFileBesideADirectoryOfItsNameAndLinksAreFiles) {
  ::mkdir(dir_.File("STATFILE.FIX").c_str(), 0777);
  EXPECT_FALSE(fs_->IsFile(dir_.File("statfile.fix")));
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

// A build with DOS traits gets its file system wrapped when it is made.
TEST_F(PosixFileSystemTest, EmulatedDosPathsTakeBackslashesAndAnyCase) {
  ::mkdir(dir_.File("Data").c_str(), 0777);
  dir_.Write("Data/fareas.fix", "dos");
  const std::string dos_path = dir_.path() + "\\DATA\\FAREAS.FIX";
  EXPECT_EQ(ReadAll(dos_path), "<error 2>");
  const ScopedTraits dos(*FindTarget("DOS"));
  EXPECT_EQ(ReadAll(dos_path), "<error 2>");  // chosen when made, not when used
  fs_ = MakeHostFileSystem();
  EXPECT_EQ(ReadAll(dos_path), "dos");
}

TEST_F(PosixFileSystemTest, IdentifyFollowsLinks) {
  dir_.Write("FAREAS.FIX", "areas");
  ::mkdir(dir_.File("sub").c_str(), 0777);
  ::symlink(dir_.File("FAREAS.FIX").c_str(), dir_.File("sub/link").c_str());
  ::link(dir_.File("FAREAS.FIX").c_str(), dir_.File("sub/hard").c_str());
  FileId file;
  ASSERT_TRUE(fs_->Identify(dir_.File("FAREAS.FIX"), file));
  for (const std::string& name :
       {dir_.File("sub/link"), dir_.File("sub/hard"), dir_.File("sub/../FAREAS.FIX")}) {
    FileId id;
    EXPECT_TRUE(fs_->Identify(name, id)) << name;
    EXPECT_EQ(id, file) << name;
  }
  FileId dir;
  FileId same_dir;
  ASSERT_TRUE(fs_->Identify(dir_.path() + "/", dir));
  ASSERT_TRUE(fs_->Identify(dir_.File("sub/.."), same_dir));
  EXPECT_EQ(dir, same_dir);
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// Whether a run could take the lock of the file that the path names now.
bool OtherRunMayLock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST_F(PosixFileSystemTest, AppendedReportsHaveTheUsualModeAndDevicesAreWrittenInPlace) {
  int error = 0;
  auto file = fs_->OpenAppend(dir_.File("new.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(ModeOf(dir_.File("new.txt")), 0666 & ~Umask());
  auto device = fs_->OpenAppend("/dev/null", error);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsRegular());
}

TEST_F(PosixFileSystemTest, AReportIsLockedWhileItIsOpen) {
  dir_.Write("locked.txt", "");
  int error = 0;
  {
    auto file = fs_->OpenAppend(dir_.File("locked.txt"), error);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(OtherRunMayLock(dir_.File("locked.txt")));
    EXPECT_EQ(file->Close(), 0);
    // held until a failed close has been undone
    EXPECT_FALSE(OtherRunMayLock(dir_.File("locked.txt")));
  }
  EXPECT_TRUE(OtherRunMayLock(dir_.File("locked.txt")));
  {
    auto replacement = fs_->Replace(dir_.File("locked.txt"), error);
    ASSERT_NE(replacement, nullptr);
    EXPECT_FALSE(OtherRunMayLock(dir_.File("locked.txt")));
  }
  EXPECT_TRUE(OtherRunMayLock(dir_.File("locked.txt")));
}

}  // namespace

// Each rename of the process passes through here, so that a test can look at the disk at the
// moment of one.
std::function<void(const std::string& to)> before_rename;

}  // namespace talvek

extern "C" int rename(const char* from, const char* to) noexcept {
  if (talvek::before_rename) talvek::before_rename(to);
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

// The same for a rename in a directory that is open, named by its path.
extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
  if (talvek::before_rename) {
    std::string dir(4096, '\0');
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(to_dir)).c_str(), dir.data(), dir.size());
    dir.resize(n > 0 ? static_cast<size_t>(n) : 0);
    talvek::before_rename(dir + "/" + to);
  }
  return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, 0));
}

namespace talvek {
namespace {

// A run waiting to append must not get the lock of the former report before the new one is in
// its place: it would append to a file that is then replaced.
TEST_F(PosixFileSystemTest, TheFormerReportStaysLockedUntilTheNewOneIsInPlace) {
  dir_.Write("report.txt", "old\n");
  int error = 0;
  auto replacement = fs_->Replace(dir_.File("report.txt"), error);
  ASSERT_NE(replacement, nullptr);
  int renames = 0;
  bool locked = false;
  before_rename = [&](const std::string& to) {
    if (to != dir_.File("report.txt")) return;
    ++renames;
    locked = !OtherRunMayLock(to);
  };
  EXPECT_EQ(replacement->Write("new\n"), 0);
  EXPECT_EQ(replacement->Close(), 0);
  before_rename = nullptr;
  EXPECT_EQ(renames, 1);
  EXPECT_TRUE(locked);
  EXPECT_EQ(dir_.Read("report.txt"), "new\n");
}

TEST_F(PosixFileSystemTest, ReplacedReportFiles) {
  dir_.Write("old.txt", "old");
  ::chmod(dir_.File("old.txt").c_str(), 0640);
  int error = 0;
  std::unique_ptr<ReportFile> file = fs_->Replace(dir_.File("old.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("new"), 0);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(dir_.Read("old.txt"), "new");
  EXPECT_EQ(ModeOf(dir_.File("old.txt")), 0640);
  file.reset();
  // The set-id and sticky bits stay too.
  ::chmod(dir_.File("old.txt").c_str(), 07750);
  ASSERT_EQ(ModeOf(dir_.File("old.txt")), 07750);
  file = fs_->Replace(dir_.File("old.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(ModeOf(dir_.File("old.txt")), 07750);
  ::chmod(dir_.File("old.txt").c_str(), 0640);
  file.reset();
  // A missing file is created with the usual mode; a link is written through.
  file = fs_->Replace(dir_.File("fresh.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(ModeOf(dir_.File("fresh.txt")), 0666 & ~Umask());
  file.reset();
  ::mkdir(dir_.File("elsewhere").c_str(), 0777);
  dir_.Write("elsewhere/target.txt", "target");
  ::symlink("elsewhere/target.txt", dir_.File("link.txt").c_str());
  file = fs_->Replace(dir_.File("link.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("through"), 0);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(dir_.Read("elsewhere/target.txt"), "through");
  struct stat st;
  ASSERT_EQ(::lstat(dir_.File("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // No new file is left behind anywhere.
  EXPECT_EQ(Names(dir_.path()),
            (std::set<std::string>{"elsewhere", "fresh.txt", "link.txt", "old.txt"}));
  EXPECT_EQ(Names(dir_.File("elsewhere")), std::set<std::string>{"target.txt"});
  auto device = fs_->Replace("/dev/null", error);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsRegular());
}

// The new file cannot take the place of the former one, which has become a directory meanwhile:
// the close fails, and the new file goes.
TEST_F(PosixFileSystemTest, AReplacementThatCannotTakeThePlaceLeavesNoFileBehind) {
  dir_.Write("report.txt", "old");
  int error = 0;
  auto file = fs_->Replace(dir_.File("report.txt"), error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("new"), 0);
  ASSERT_EQ(::unlink(dir_.File("report.txt").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.File("report.txt").c_str(), 0777), 0);
  dir_.Write("report.txt/inside", "");
  EXPECT_NE(file->Close(), 0);
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"report.txt"});
}

ReportStep stop_at;

// A run that writes the document to the report and is stopped at the step, as a kill would
// stop it: nothing after it runs, no destructor either. Whether it stopped there.
bool StoppedAt(ReportStep step, const std::string& report, bool replace) {
  const pid_t child = ::fork();
  if (child == 0) {
    stop_at = step;
    report_step_hook = [](ReportStep at) {
      if (at == stop_at) ::_exit(0);
    };
    auto fs = MakeHostFileSystem();
    int error = 0;
    auto file = replace ? fs->Replace(report, error) : fs->OpenAppend(report, error);
    if (file != nullptr) {
      file->Write("a killed run's document\r\n");
      file->Close();
    }
    ::_exit(1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(PosixFileSystemTest, TheRunAfterAKilledOneMendsWhatItLeft) {
  const struct {
    ReportStep step;
    bool replace;
    bool cut_back;  // a part of the killed run's document is there to be cut
  } killed[] = {
      {ReportStep::kJournalWritten, false, false},  {ReportStep::kDocumentHalfWritten, false, true},
      {ReportStep::kDocumentWritten, false, true},  {ReportStep::kDocumentFlushed, false, true},
      {ReportStep::kTemporaryWritten, true, false},
  };
  const std::string report = dir_.File("weekly.rep");
  for (const auto& k : killed) {
    for (const bool next_replaces : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(k.step)) + (next_replaces ? " -O" : ""));
      dir_.Write("weekly.rep", "old\r\n");
      ASSERT_TRUE(StoppedAt(k.step, report, k.replace));
      EXPECT_EQ(Names(dir_.path()).size(), 2u);  // the journal or the new file beside it
      int error = 0;
      auto next = next_replaces ? fs_->Replace(report, error) : fs_->OpenAppend(report, error);
      ASSERT_NE(next, nullptr);
      const std::vector<ReportFile::Mend> mends = next->Mends();
      EXPECT_EQ(mends.size(), k.cut_back ? 1u : 0u);
      EXPECT_TRUE(mends.empty() || mends[0].cut_back);
      EXPECT_EQ(next->Write("next\r\n"), 0);
      EXPECT_EQ(next->Close(), 0);
      next.reset();
      EXPECT_EQ(dir_.Read("weekly.rep"), next_replaces ? "next\r\n" : "old\r\nnext\r\n");
      EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"weekly.rep"});
    }
  }
}

TEST_F(PosixFileSystemTest, WhatAKilledRunMayNotHaveLeftIsLeftAlone) {
  const std::string report = dir_.File("weekly.rep");
  const std::string journal = JournalName("weekly.rep");
  // Journals that do not fit the report: longer than it, or not the program's.
  for (const std::string& text : {JournalText(100), std::string("TALVEK append journal\n-1\n"),
                                  std::string("a note of the sysop's\n")}) {
    dir_.Write("weekly.rep", "old\r\nhalf a");
    dir_.Write(journal, text);
    int error = 0;
    auto file = fs_->OpenAppend(report, error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Mends().size(), 1u) << text;
    EXPECT_FALSE(file->Mends()[0].cut_back);
    EXPECT_EQ(file->Mends()[0].journal, dir_.File(journal));
    EXPECT_EQ(file->Write("next\r\n"), 0);
    EXPECT_EQ(file->Close(), 0);
    file.reset();
    EXPECT_EQ(dir_.Read("weekly.rep"), "old\r\nhalf anext\r\n");
    EXPECT_EQ(dir_.Read(journal), text);
  }
  ::unlink(dir_.File(journal).c_str());
  // New files of replacements that a running one holds, or of another report, stay.
  const std::string running = TemporaryName("weekly.rep", "Run001");
  const std::string killed = TemporaryName("weekly.rep", "Kil002");
  const std::string other = TemporaryName("monthly.rep", "Oth003");
  for (const std::string& name :
       {running, killed, other, std::string("weekly.rep.talvek-Abc123")}) {
    dir_.Write(name, "new");
  }
  const int held = ::open(dir_.File(running).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (const bool replace : {false, true}) {
    int error = 0;
    auto file = replace ? fs_->Replace(report, error) : fs_->OpenAppend(report, error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Close(), 0);
  }
  ::close(held);
  EXPECT_EQ(Names(dir_.path()),
            (std::set<std::string>{"weekly.rep", running, other, "weekly.rep.talvek-Abc123"}));
}

TEST_F(PosixFileSystemTest, DirectoriesAndTheSystemsTextForAnError) {
  ::mkdir(dir_.File("Data").c_str(), 0777);
  dir_.Write("file", "");
  ::symlink(dir_.File("Data").c_str(), dir_.File("link").c_str());
  EXPECT_TRUE(fs_->IsDirectory(dir_.File("Data")));
  EXPECT_TRUE(fs_->IsDirectory(dir_.File("link")));
  EXPECT_TRUE(fs_->IsDirectory("/"));
  EXPECT_FALSE(fs_->IsDirectory(dir_.File("data")));  // used as given
  EXPECT_FALSE(fs_->IsDirectory(dir_.File("file")));
  EXPECT_FALSE(fs_->IsDirectory(dir_.File("none")));
  EXPECT_EQ(fs_->ErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(fs_->ErrorText(EACCES), "Permission denied");
  EXPECT_EQ(fs_->ErrorText(ENOSPC), "No space left on device");
}

// Runs the action in a child process whose standard output and standard error go to one
// pipe, or standard error alone to the terminal given; what reached the pipe, and the exit
// code.
int RunInChild(const std::function<void()>& action, std::string& output, int terminal = -1) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(terminal >= 0 ? terminal : pipe_fds[1], STDERR_FILENO);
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

// Beyond the contract: readable as any new file, for a tosser that runs as another user, and
// nothing left by a write the file size limit cuts short.
TEST_F(PosixFileSystemTest, APublishedFileIsReadableByAllAndAFailedOneLeavesNothing) {
  const auto candidate = [](unsigned n) { return std::to_string(n) + ".pkt"; };
  std::string name;
  ASSERT_EQ(fs_->PublishNew(dir_.path(), "packet", candidate, name), 0);
  struct stat st;
  ASSERT_EQ(::stat(dir_.File(name).c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  std::string output;
  const int code = RunInChild(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string published;
        ::_exit(fs_->PublishNew(dir_.path(), std::string(5000, 'x'), candidate, published));
      },
      output);
  EXPECT_EQ(code, EFBIG) << output;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Pieces passed to a replacement are written beside the caller, in order, and one that
// cannot be written fails a later call; the former file then stays as it was.
TEST_F(PosixFileSystemTest, PiecesPassedToAReplacementLandInOrderOrNotAtAll) {
  const std::string former = "former\n";
  for (const bool fits : {true, false}) {
    SCOPED_TRACE(fits ? "fits" : "cut short");
    dir_.Write("report.txt", former);
    std::string output;
    const int code = RunInChild(
        [&] {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{fits ? RLIM_INFINITY : 25000, fits ? RLIM_INFINITY : 25000};
          ::setrlimit(RLIMIT_FSIZE, &limit);
          int error = 0;
          auto file = fs_->Replace(dir_.File("report.txt"), error);
          if (file == nullptr) ::_exit(100);
          int failed = 0;
          for (char c = 'a'; c <= 'h' && failed == 0; ++c) {
            std::string piece(10000, c);
            failed = file->Pass(piece);
            if (!piece.empty()) ::_exit(101);  // comes back empty
          }
          if (failed == 0) failed = file->Close();
          file.reset();  // as the run ends, unclosed
          ::_exit(failed);
        },
        output);
    std::string whole;
    for (char c = 'a'; c <= 'h'; ++c) whole += std::string(10000, c);
    EXPECT_EQ(code, fits ? 0 : EFBIG) << output;
    EXPECT_EQ(dir_.Read("report.txt"), fits ? whole : former);
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"report.txt"});
  }
}

TEST(PosixConsoleTest, BothStreamsLeaveInTheOrderWritten) {
  std::string output;
  RunInChild(
      [] {
        auto host = MakeHostPlatform(0, nullptr);
        Console& console = host->platform().console;
        console.WriteStandardError("banner\n");
        console.WriteStandardError("note\n");
        console.WriteStandardOutput("report\r\n");
        console.WriteStandardError("late\n");
        console.WriteStandardOutput("asked\n");
        console.WriteStandardError("last\n");
        console.Flush();
      },
      output);
  EXPECT_EQ(output, "banner\nnote\nreport\r\nlate\nasked\nlast\n");
}

TEST(PosixConsoleTest, StandardErrorOnATerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string output;
  const int code = RunInChild(
      [] {
        auto host = MakeHostPlatform(0, nullptr);
        Console& console = host->platform().console;
        ::_exit(console.StandardErrorIsTerminal() && console.ShowsProgress() ? 0 : 1);
      },
      output, slave);
  EXPECT_EQ(code, 0);
  // Through a pipe it is none, and progress is not shown.
  EXPECT_EQ(RunInChild(
                [] {
                  auto host = MakeHostPlatform(0, nullptr);
                  ::_exit(host->platform().console.ShowsProgress() ? 0 : 1);
                },
                output),
            1);
  ::close(slave);
  ::close(master);
}

// A message shows on the terminal as soon as it is written, before the run goes on: the
// child ends without a flush.
TEST(PosixConsoleTest, OnATerminalEachMessageShowsAtOnce) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string output;
  RunInChild(
      [] {
        auto host = MakeHostPlatform(0, nullptr);
        host->platform().console.WriteStandardError("Read history info 5%");
        ::_exit(0);
      },
      output, slave);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[256];
  const ssize_t n = ::read(master, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "Read history info 5%");
  ::close(slave);
  ::close(master);
}

// Thousands of messages (an unknown file echo each) are more than the buffer holds.
TEST(PosixConsoleTest, MessagesBeyondTheBufferArriveWholeAndInOrder) {
  const auto message = [](int i) {
    return "Unknown area found: AREA" + std::to_string(i) + ", added to list\n";
  };
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += message(i);
  ASSERT_GT(expected.size(), size_t{1} << 16);
  expected += std::string(70000, 'x') + "report\n";  // one more than the buffer, then the report
  std::string output;
  const int code = RunInChild(
      [&] {
        auto host = MakeHostPlatform(0, nullptr);
        Console& console = host->platform().console;
        for (int i = 0; i < 3000; ++i) console.WriteStandardError(message(i));
        console.WriteStandardError(std::string(70000, 'x'));
        console.WriteStandardOutput("report\n");
        console.Flush();
      },
      output);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected);
}

TEST(PosixConsoleTest, AFailedWriteToStandardOutputIsReported) {
  std::string output;
  const int code = RunInChild(
      [] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
        auto host = MakeHostPlatform(0, nullptr);
        ::_exit(host->platform().console.WriteStandardOutput("report") == ENOSPC ? 0 : 1);
      },
      output);
  EXPECT_EQ(code, 0);
}

// The windows of a file go to a helper thread, which populates them and unmaps those that the
// stream has left: read through many of them, forwards, backwards and moving on, the stream
// gives the file's bytes; a stream that fails ends the program with the helper joined (one
// left running would end the tests).
TEST_F(PosixFileSystemTest, ManyWindowsGiveTheFilesBytesAndAFailureEndsTheHelper) {
  constexpr size_t kWindow = 2 * 65536;
  std::string bytes;
  for (size_t i = 0; i < 40 * 65536 + 123; ++i) bytes += static_cast<char>(i * 7 % 251);
  dir_.Write("big", bytes);
  StringConsole console;
  const std::string name = dir_.File("big");
  {
    DataStream stream(*fs_, console, name, 4096, kWindow);
    std::string got;
    for (size_t at = 0; at < bytes.size(); at += 1000) {
      const size_t n = std::min<size_t>(1000, bytes.size() - at);
      got.append(reinterpret_cast<const char*>(stream.View(n)), n);
    }
    EXPECT_EQ(got, bytes);
    stream.Seek(5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.View(100)), 100),
              bytes.substr(5, 100));
    got.clear();
    stream.Seek(0);
    for (;;) {
      size_t count = 0;
      bool moves = false;
      const uint8_t* p = stream.BufferedAhead(65536, count, moves);
      if (count == 0) break;
      const size_t n = moves ? count / 2 : count;  // leaves some of each window behind
      got.append(reinterpret_cast<const char*>(p), n);
      stream.Seek(stream.Position() + static_cast<int64_t>(n));
    }
    EXPECT_EQ(got, bytes);
  }
  EXPECT_EQ(ExitCodeOf([&] {
              DataStream stream(*fs_, console, name, 4096, kWindow);
              stream.View(10);
              stream.Seek(static_cast<int64_t>(bytes.size()) - 5);
              stream.View(10);
            }),
            kExitIoError);
  EXPECT_EQ(console.text(),
            "Error in stream. Code: -3 Info: 0\ntalvek: " + name + ": unexpected end of file\n");
}

// A child maps a file of three windows in dir (or of one window as large as the file), writes
// what before writes, and reads the byte at read_at after another program has cut the file to
// cut_to: a page that is no longer there.
int ReadACutFileInChild(const TempDir& dir, off_t cut_to, int64_t read_at,
                        const std::function<void(Console&)>& before, std::string& output,
                        size_t window = 2 * 65536) {
  dir.Write("big", std::string(std::max<size_t>(3 * 65536, window), 'x'));
  return RunInChild(
      [&] {
        auto host = MakeHostPlatform(0, nullptr);
        Console& console = host->platform().console;
        before(console);
        DataStream stream(host->platform().fs, console, dir.File("big"), 4096, window);
        stream.View(10);
        ::truncate(dir.File("big").c_str(), cut_to);
        stream.Seek(read_at);
        const volatile uint8_t* gone = stream.View(1);
        std::printf("%d", gone[0]);
      },
      output);
}

TEST(PosixMappedFileTest, AFileCutShortUnderItsWindowEndsTheProgramAsAFailedRead) {
  // Where the file is cut, and which byte of the window is then read: the first byte past the
  // new end is already past it. In a window of 32 MiB, the helper thread is still populating
  // it when the file is cut.
  const struct {
    off_t cut_to;
    int64_t read_at;
    size_t window;
  } cases[] = {{4096, 70000, 2 * 65536},
               {65536, 65536, 2 * 65536},
               {65536, 131071, 2 * 65536},
               {65536, 30 << 20, 32 << 20}};
  for (const auto& c : cases) {
    for (const char* target : {"DOS", "Linux"}) {
      SCOPED_TRACE(testing::Message()
                   << target << ": cut to " << c.cut_to << ", read at " << c.read_at);
      const ScopedTraits traits(*FindTarget(target));
      TempDir dir;
      std::string output;
      const int code = ReadACutFileInChild(
          dir, c.cut_to, c.read_at,
          [](Console& console) { console.Message("Read history info 0%\r"); }, output, c.window);
      EXPECT_EQ(code, kExitIoError);
      // The DOS programs write every line on standard output; elsewhere the file follows.
      EXPECT_EQ(output, Traits().target == Target::kDos
                            ? "Read history info 0%\rError in stream. Code: -3 Info: 0\r\n"
                            : "Read history info 0%\rError in stream. Code: -3 Info: 0\n"
                              "talvek: " +
                                  dir.File("big") + ": unexpected end of file\n");
    }
  }
}

// Where nobody watches, the banner waits for the first error: the handler of the failed read
// writes it first.
TEST(PosixMappedFileTest, AFailedReadWritesTheBannerKeptBack) {
  const ScopedTraits traits(*FindTarget("Linux"));
  TempDir dir;
  std::string output;
  const int code = ReadACutFileInChild(
      dir, 4096, 70000,
      [](Console& console) {
        console.Banner("TALVEK banner");
        console.StatusLine("Read areas list Complete.");
      },
      output);
  EXPECT_EQ(code, kExitIoError);
  EXPECT_EQ(output, "TALVEK banner\nError in stream. Code: -3 Info: 0\ntalvek: " + dir.File("big") +
                        ": unexpected end of file\n");
}

}  // namespace
}  // namespace talvek

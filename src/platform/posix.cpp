// The POSIX platform layer.
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/data_stream.h"
#include "base/platform.h"
#include "base/program_exit.h"
#include "base/side_files.h"
#include "base/target_traits.h"
#include "base/work_thread.h"
#include "platform/dos_paths.h"
#include "platform/report_steps.h"

namespace talvek {

void (*report_step_hook)(ReportStep step) = nullptr;

namespace {

void Step(ReportStep step) {
  if (report_step_hook != nullptr) report_step_hook(step);
}

bool WriteAll(int fd, const char* data, size_t size, int& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y && !(x >= 'a' && x <= 'z' && x - 32 == y) &&
        !(y >= 'a' && y <= 'z' && y - 32 == x)) {
      return false;
    }
  }
  return true;
}

// Standard output is written at once: a report sent there must learn of a failed write, and
// a line asked for is never left behind. Messages are kept in a buffer until standard output
// is written or the buffer is full, or at once on a terminal, where progress must show; so
// both streams leave in the order written.
class PosixConsole : public Console {
 public:
  PosixConsole()
      : error_is_terminal_(::isatty(STDERR_FILENO) == 1),
        output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
        utf8_(LocaleIsUtf8()) {}
  ~PosixConsole() override;

  int WriteStandardOutput(std::string_view text) override {
    Flush();
    int error = 0;
    WriteAll(STDOUT_FILENO, text.data(), text.size(), error);
    return error;
  }

  void WriteStandardError(std::string_view text) override {
    if (length_ + text.size() > sizeof buffer_) Flush();
    if (text.size() > sizeof buffer_) {
      int ignored = 0;
      WriteAll(STDERR_FILENO, text.data(), text.size(), ignored);
      return;
    }
    std::memcpy(buffer_ + length_, text.data(), text.size());
    length_ += text.size();
    if (error_is_terminal_) Flush();
  }

  bool StandardErrorIsTerminal() override { return error_is_terminal_; }
  bool StandardOutputIsTerminal() override { return output_is_terminal_; }
  bool TerminalTakesUtf8() override { return utf8_; }

  void Flush() override {
    FlushForExit();
    length_ = 0;
  }

  // For a signal handler that ends the program: only a system call, no state changes.
  void FlushForExit() const {
    int ignored = 0;
    WriteAll(STDERR_FILENO, buffer_, length_, ignored);
  }
  // The banner where it was kept back for an error; then nothing else was written before.
  void WriteKeptBanner(int fd) const {
    int ignored = 0;
    const std::string_view banner = KeptBanner();
    WriteAll(fd, banner.data(), banner.size(), ignored);
  }

 private:
  // The character set of the locale, as the C library would choose it: the first of LC_ALL,
  // LC_CTYPE and LANG that is set, such as "en_US.UTF-8" or "C.utf8".
  static bool LocaleIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') continue;
      std::string_view locale(value);
      const size_t dot = locale.find('.');
      if (dot == std::string_view::npos) return false;
      std::string_view charset = locale.substr(dot + 1);
      charset = charset.substr(0, charset.find('@'));
      return EqualsIgnoringAsciiCase(charset, "UTF-8") || EqualsIgnoringAsciiCase(charset, "utf8");
    }
    return false;
  }

  bool error_is_terminal_;
  bool output_is_terminal_;
  bool utf8_;
  char buffer_[1 << 16];  // messages not yet written
  size_t length_ = 0;
};

// The pages of a mapped window are read when they are first touched. When that read fails,
// with an I/O error or because the file was cut short since it was mapped, the kernel raises
// SIGBUS where a read call would have failed; the handler then ends the program as the
// stream's error does: the console output so far, the stream error lines, exit code 2.
namespace bus_error {

struct Window {
  const char* begin = nullptr;
  size_t length = 0;
  int fd = -1;
  int64_t offset = 0;  // in the file, of begin
  // Made when the window is mapped, for the handler may only make system calls.
  int message_fd = STDOUT_FILENO;
  std::string past_end_text;
  std::string failed_read_text;
};

constexpr size_t kMaxWindows = 8;
Window windows[kMaxWindows];
const PosixConsole* console = nullptr;  // the program's, when there is one

void Write(int fd, const std::string& text) {
  int ignored = 0;
  WriteAll(fd, text.data(), text.size(), ignored);
}

void Handle(int, siginfo_t* info, void*) {
  const char* address = static_cast<const char*>(info->si_addr);
  for (const Window& w : windows) {
    if (w.begin == nullptr || address < w.begin || address >= w.begin + w.length) continue;
    struct stat st;
    const int64_t at = w.offset + (address - w.begin);
    const bool past_end = ::fstat(w.fd, &st) == 0 && st.st_size <= at;
    if (console != nullptr) {
      console->FlushForExit();
      console->WriteKeptBanner(w.message_fd);
    }
    Write(w.message_fd, past_end ? w.past_end_text : w.failed_read_text);
    ::_exit(kExitIoError);
  }
  // Not in a window: the fault repeats with the default action.
  ::signal(SIGBUS, SIG_DFL);
}

bool Install() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = Handle;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  return installed;
}

Window* FreeWindow() {
  for (Window& w : windows) {
    if (w.begin == nullptr) return &w;
  }
  return nullptr;
}

void Forget(const char* begin) {
  for (Window& w : windows) {
    if (w.begin == begin) w = Window{};
  }
}

}  // namespace bus_error

PosixConsole::~PosixConsole() {
  if (bus_error::console == this) bus_error::console = nullptr;
}

int FileSize(int fd, int64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  size = st.st_size;
  return 0;
}

// The operations of a report file on its descriptor, shared by appends and replacements.
int ReadOnce(int fd, int64_t offset, char* buffer, size_t count, size_t& got) {
  const ssize_t n = ::pread(fd, buffer, count, offset);
  if (n < 0) return errno;
  got = static_cast<size_t>(n);
  return 0;
}

int WriteText(int fd, std::string_view text) {
  int error = 0;
  WriteAll(fd, text.data(), text.size(), error);
  return error;
}

int Cut(int fd, int64_t length) {
  return ::ftruncate(fd, length) == 0 ? 0 : errno;
}

bool IsKind(const std::string& path, mode_t kind) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The entry of dir named like name, ignoring ASCII case: the exact name first, otherwise the
// match that sorts first by bytes. Only entries of the wanted kind count.
std::optional<std::string> MatchEntry(const std::string& dir, const std::string& name,
                                      mode_t kind) {
  const std::string prefix = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/");
  if (IsKind(prefix + name, kind)) return prefix + name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(d)) {
    const std::string candidate = entry->d_name;
    if (!EqualsIgnoringAsciiCase(candidate, name) || (best && candidate >= *best)) continue;
    if (IsKind(prefix + candidate, kind)) best = candidate;
  }
  ::closedir(d);
  if (!best) return std::nullopt;
  return prefix + *best;
}

// Faulting a window's pages in took about 7 % of a run on a large history, on the thread that
// counts it, and the faults slowed the counting besides. A helper thread populates each
// window from its start on while the stream reads it. A window is unmapped only when its
// populating is over or left off, so that the helper never touches a range that may be
// mapped anew; the stream unmaps it itself (on the helper, the old window's pages would still
// count while the new one's came in, and memory would vary from run to run by up to a
// window). Populating raises no SIGBUS: at a page that cannot be read (the file cut short, a
// failed read) it stops, and the stream's own read of the page ends the program as it does
// without the helper. Where the thread cannot be started, or the kernel cannot populate
// (before Linux 5.14), pages come in as they are touched.
class WindowPager {
 public:
  WindowPager() = default;
  WindowPager(const WindowPager&) = delete;
  WindowPager& operator=(const WindowPager&) = delete;
  ~WindowPager() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Populate(const char* begin, size_t length) {
    if (!Start()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      windows_.push_back({begin, length});
    }
    wake_.notify_one();
  }

  // Leaves off the window's populating, and unmaps it once the helper is out of it.
  void Unmap(const char* begin, size_t length) {
    if (thread_.joinable()) {
      std::unique_lock<std::mutex> lock(mutex_);
      std::erase_if(windows_, [begin](const Window& w) { return w.begin == begin; });
      if (populating_ == begin) left_off_ = true;
      out_.wait(lock, [this, begin] { return populating_ != begin; });
    }
    ::munmap(const_cast<char*>(begin), length);
  }

 private:
  struct Window {
    const char* begin;
    size_t length;
  };
  // Small steps, so that the stream, which starts in a new window at once, soon finds its
  // pages present, and so that populating that is left off ends soon.
  static constexpr size_t kStep = 256 * 1024;

  bool Start() {
    if (!thread_.joinable() && !failed_) {
      try {
        thread_ = std::thread([this] { Work(); });
      } catch (const std::system_error&) {
        failed_ = true;
      }
    }
    return !failed_;
  }

  void Work() {
    bool can_populate = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !windows_.empty(); });
      if (stopping_) return;
      const Window w = windows_.front();
      windows_.pop_front();
      populating_ = w.begin;
      left_off_ = false;
      char* const begin = const_cast<char*>(w.begin);
      for (size_t at = 0; can_populate && at < w.length && !stopping_ && !left_off_; at += kStep) {
        lock.unlock();
        const bool populated = PopulateRange(begin + at, std::min(kStep, w.length - at));
        const int error = errno;
        lock.lock();
        if (!populated) {
          can_populate = error != EINVAL;  // EINVAL: a kernel without it
          break;
        }
      }
      populating_ = nullptr;
      out_.notify_one();
    }
  }

  static bool PopulateRange(char* begin, size_t length) {
#ifdef MADV_POPULATE_READ
    return ::madvise(begin, length, MADV_POPULATE_READ) == 0;
#else
    (void)begin;
    (void)length;
    errno = EINVAL;
    return false;
#endif
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // for the helper: a window, or the end
  std::condition_variable out_;   // for the stream: the helper is out of a window
  std::deque<Window> windows_;    // to populate, in the order mapped
  const char* populating_ = nullptr;
  bool left_off_ = false;  // the window being populated is being unmapped
  bool stopping_ = false;
  bool failed_ = false;  // the thread could not be started
  std::thread thread_;
};

class PosixReadFile : public ReadFile {
 public:
  PosixReadFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixReadFile() override {
    pager_.reset();
    ::close(fd_);
  }

  int Size(int64_t& size) override { return FileSize(fd_, size); }

  const char* Map(int64_t offset, size_t count) override {
    bus_error::Window* window = bus_error::FreeWindow();
    if (window == nullptr || !bus_error::Install()) return nullptr;
    void* view = ::mmap(nullptr, count, PROT_READ, MAP_PRIVATE, fd_, offset);
    if (view == MAP_FAILED) return nullptr;
    *window = {static_cast<const char*>(view),
               count,
               fd_,
               offset,
               Traits().messages_to_stderr ? STDERR_FILENO : STDOUT_FILENO,
               FatalText(StreamErrorLine(kStreamReadError, 0), {name_, kEndOfFileReason}),
               FatalText(StreamErrorLine(kStreamAccessError, EIO), {name_, std::strerror(EIO)})};
    if (!pager_) pager_ = std::make_unique<WindowPager>();
    pager_->Populate(window->begin, count);
    return window->begin;
  }
  void Unmap(const char* view, size_t count) override {
    bus_error::Forget(view);
    pager_->Unmap(view, count);
  }

  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd_, buffer + got, count - got, offset + static_cast<off_t>(got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return 0;
  }

 private:
  int fd_;
  std::string name_;                    // as the program asked for it
  std::unique_ptr<WindowPager> pager_;  // made by the first window
};

// Waits until no other run holds the file; the lock goes with the last descriptor of the open
// file.
int LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Whether a symbolic link may be followed: in a sticky, world-writable directory only one that
// the user or the directory's owner owns, since anyone else may have planted it there to make
// the report land on a file of their choice. Linux's fs.protected_symlinks has the same rule,
// but it is not on everywhere, and it never sees the links that the program follows itself.
bool MayFollow(const struct stat& dir, const struct stat& link) {
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (dir.st_mode & kShared) != kShared || link.st_uid == ::geteuid() ||
         link.st_uid == dir.st_uid;
}

// The directory that holds a report file, open, and the file's name there. Every step of
// writing the report works on them, so that a name changed meanwhile cannot lead elsewhere.
struct Place {
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() {
    if (dir >= 0) ::close(dir);
  }
  int dir = -1;
  std::string name;
  std::string path;           // of the directory, for messages: "" or ending in "/"
  bool refused_link = false;  // Locate failed on a link that MayFollow refuses
};

constexpr int kMaxLinks = 40;

// Pushes the components of path onto rest, the first one last; "." and empty ones are left out.
void PushComponents(const std::string& path, std::vector<std::string>& rest) {
  for (size_t end = path.size(); end > 0;) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin && path.compare(begin, end - begin, ".") != 0) {
      rest.push_back(path.substr(begin, end - begin));
    }
    if (slash == std::string::npos) break;
    end = slash;
  }
}

int OpenDirectory(const char* path, int& dir) {
  const int fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (dir >= 0) ::close(dir);
  dir = fd;
  return 0;
}

// Walks the path one component at a time, following each symbolic link itself (after the rule
// of MayFollow, EACCES otherwise), as far as the directory of the file it names. A trailing
// "/" stays on the name, so that opening it fails as it would have.
int Locate(const std::string& path, Place& place) {
  if (path.empty()) return ENOENT;
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  std::vector<std::string> rest;
  PushComponents(path, rest);
  bool trailing_slash = path.back() == '/';
  if (const int error = OpenDirectory(path[0] == '/' ? "/" : ".", place.dir)) return error;
  place.path = path[0] == '/' ? "/" : "";
  if (rest.empty()) rest.push_back(".");
  for (int links = 0;;) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    const bool last = rest.empty();
    const int fd = ::openat(place.dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      if (!last) return error;
      // For the caller to create, or to fail on as it opens it.
    } else if (!S_ISLNK(st.st_mode)) {
      if (!last && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ENOTDIR;
      }
      if (last) {
        ::close(fd);
      } else {
        ::close(place.dir);
        place.dir = fd;
        place.path += name + "/";
        continue;
      }
    } else {
      struct stat dir;
      std::string target(PATH_MAX, '\0');
      const ssize_t n =
          ::fstat(place.dir, &dir) == 0 ? ::readlinkat(fd, "", target.data(), target.size()) : -1;
      const int error = n < 0 ? errno : 0;
      ::close(fd);
      if (error != 0) return error;
      if (++links > kMaxLinks) return ELOOP;
      if (!MayFollow(dir, st)) {
        place.refused_link = true;
        return EACCES;
      }
      target.resize(static_cast<size_t>(n));
      if (target.empty()) return ENOENT;
      if (last) trailing_slash = trailing_slash || target.back() == '/';
      if (target[0] == '/') {
        if (const int open_error = OpenDirectory("/", place.dir)) return open_error;
        place.path = "/";
      }
      const size_t before = rest.size();
      PushComponents(target, rest);
      if (rest.size() == before) rest.push_back(".");  // a link to "/" or "."
      continue;
    }
    place.name = trailing_slash ? name + "/" : name;
    return 0;
  }
}

// The file that the path names, not following a last component that is a link: what Locate
// found, unless the name has changed since.
int StatPlace(const Place& place, struct stat& st) {
  return ::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Whether the open file is still the one the path names: while a run waited for the lock,
// another may have put a new file in its place.
bool StillNamedBy(int fd, const std::string& path) {
  Place place;
  struct stat open_file;
  struct stat named;
  return ::fstat(fd, &open_file) == 0 && Locate(path, place) == 0 && StatPlace(place, named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// How often a run looks again for the file after it was replaced under the waiting lock, or
// after a link took its place.
constexpr int kLockAttempts = 100;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A new file of a name that no other has, beside the report and named after it, for the
// replacement to be written to; locked for as long as it is open, so that other runs on the
// report know it from one that a killed run left.
int CreateTemporary(const Place& place, std::string& name) {
  static uint64_t state = static_cast<uint64_t>(::getpid()) << 32 ^
                          static_cast<uint64_t>(std::time(nullptr)) ^
                          reinterpret_cast<uintptr_t>(&name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string unique = UniquePart(state);
    name = TemporaryName(place.name, unique);
    const int fd =
        ::openat(place.dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Another run may have taken it for a killed run's before the lock was there.
    struct stat open_file;
    struct stat named;
    if (LockExclusive(fd) == 0 && ::fstat(fd, &open_file) == 0 &&
        ::fstatat(place.dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        open_file.st_ino == named.st_ino && open_file.st_dev == named.st_dev) {
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Flushes a directory's entries to the disk, so that a file made or removed there stays so.
void SyncDirectory(int dir) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether a file beside the report, by its owner, was left by a run for this report: one of
// the user or of the report's owner (whom a replacement's new file is given). Anyone may put a
// file of that name in a shared directory.
bool LeftForTheReport(const struct stat& side_file, const struct stat& report) {
  return S_ISREG(side_file.st_mode) &&
         (side_file.st_uid == ::geteuid() || side_file.st_uid == report.st_uid);
}

// Under the report's lock: cuts back a document that a killed append left, by its journal, and
// removes the journal. One that does not fit the file, or that the program did not write, is
// left alone.
void MendKilledAppend(const Place& place, int fd, std::vector<ReportFile::Mend>& mends) {
  const std::string journal = JournalName(place.name);
  const int jfd =
      ::openat(place.dir, journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (jfd < 0 && errno == ENOENT) return;
  char text[64];
  struct stat report;
  struct stat st;
  int64_t former_length = 0;
  const ssize_t n = jfd < 0 ? -1 : ::pread(jfd, text, sizeof text, 0);
  const bool fits = n > 0 && ::fstat(jfd, &st) == 0 && ::fstat(fd, &report) == 0 &&
                    LeftForTheReport(st, report) &&
                    ReadJournal(std::string_view(text, static_cast<size_t>(n)), former_length) &&
                    report.st_size >= former_length;
  if (jfd >= 0) ::close(jfd);
  const bool longer = fits && report.st_size > former_length;
  if (!fits || (longer && (Cut(fd, former_length) != 0 || ::fsync(fd) != 0))) {
    mends.push_back({false, place.path + journal});
    return;
  }
  if (longer) mends.push_back({true, ""});
  ::unlinkat(place.dir, journal.c_str(), 0);
  SyncDirectory(place.dir);
}

// Removes the new files of replacements of the report that killed runs left: those whose
// lock nobody holds.
void RemoveLeftTemporaries(const Place& place, const struct stat& report) {
  const int list = ::openat(place.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = list < 0 ? nullptr : ::fdopendir(list);
  if (d == nullptr) {
    if (list >= 0) ::close(list);
    return;
  }
  while (const dirent* entry = ::readdir(d)) {
    if (!IsTemporaryOf(entry->d_name, place.name, false)) continue;
    const int fd =
        ::openat(place.dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat open_file;
    struct stat named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &open_file) == 0 &&
        LeftForTheReport(open_file, report) &&
        ::fstatat(place.dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == open_file.st_ino && named.st_dev == open_file.st_dev) {
      ::unlinkat(place.dir, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(d);
}

// What a killed run left beside the report, mended by a run that holds the report's lock (or,
// where there is no report yet, by any run: the new files are locked by the runs that write
// them).
std::vector<ReportFile::Mend> MendLeftovers(const Place& place, int fd) {
  std::vector<ReportFile::Mend> mends;
  struct stat report {};
  if (fd >= 0) {
    MendKilledAppend(place, fd, mends);
    if (::fstat(fd, &report) != 0) return mends;
  } else {
    report.st_uid = ::geteuid();
  }
  RemoveLeftTemporaries(place, report);
  return mends;
}

// The journal of one append, beside the report: it records the report's former length before
// the first byte of the document is written and is removed once the document is on the disk,
// or once it has been cut away again. Where the journal cannot be made (a directory that may
// not be written), the append goes without it.
class AppendJournal {
 public:
  explicit AppendJournal(const Place& place) : name_(JournalName(place.name)) {
    place_.dir = ::fcntl(place.dir, F_DUPFD_CLOEXEC, 0);
    place_.name = place.name;
  }

  bool written() const { return written_; }
  // Only the first write of the document makes the journal.
  bool made() const { return made_; }
  int64_t former_length() const { return former_length_; }

  // Written under a name of its own, then given the journal's, so that a killed run never
  // leaves a journal that is not whole; one that is there already, left alone, stays.
  void Write(int64_t former_length) {
    made_ = true;
    std::string temp;
    const int fd = place_.dir < 0 ? -1 : CreateTemporary(place_, temp);
    if (fd < 0) return;
    int error = 0;
    const std::string text = JournalText(former_length);
    const bool durable = WriteAll(fd, text.data(), text.size(), error) && ::fsync(fd) == 0 &&
                         PutInPlace(temp.c_str());
    ::unlinkat(place_.dir, temp.c_str(), 0);
    ::close(fd);
    if (!durable) return;
    SyncDirectory(place_.dir);
    written_ = true;
    former_length_ = former_length;
    Step(ReportStep::kJournalWritten);
  }

  void Remove() {
    if (!written_) return;
    ::unlinkat(place_.dir, name_.c_str(), 0);
    SyncDirectory(place_.dir);
    written_ = false;
  }

 private:
  // Gives the file the journal's name unless that is taken; a file system that cannot rename
  // so is given a second name for it.
  bool PutInPlace(const char* temp) {
    if (::renameat2(place_.dir, temp, place_.dir, name_.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    return (errno == EINVAL || errno == ENOSYS) &&
           ::linkat(place_.dir, temp, place_.dir, name_.c_str(), 0) == 0;
  }

  Place place_;
  std::string name_;
  bool made_ = false;
  bool written_ = false;
  int64_t former_length_ = 0;
};

// A regular file keeps a second descriptor of the same open file, so that a failed close can
// still be undone through it. An append to one goes with a journal.
class PosixReportFile : public ReportFile {
 public:
  PosixReportFile(int fd, int kept, std::unique_ptr<AppendJournal> journal = nullptr,
                  std::vector<Mend> mends = {})
      : fd_(fd), kept_(kept), journal_(std::move(journal)), mends_(std::move(mends)) {}
  ~PosixReportFile() override {
    Close();
    if (kept_ >= 0) ::close(kept_);
  }

  bool IsRegular() const override { return kept_ >= 0; }

  int Size(int64_t& size) override { return FileSize(Fd(), size); }
  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    return ReadOnce(Fd(), offset, buffer, count, got);
  }
  int Write(std::string_view text) override {
    if (journal_ && !journal_->made() && fd_ >= 0) {
      int64_t size = 0;
      if (const int error = FileSize(fd_, size)) return error;
      journal_->Write(size);
    }
    if (report_step_hook != nullptr && journal_ && journal_->written() && text.size() > 1) {
      if (const int error = WriteText(Fd(), text.substr(0, text.size() / 2))) return Failed(error);
      Step(ReportStep::kDocumentHalfWritten);
      text.remove_prefix(text.size() / 2);
    }
    return Failed(WriteText(Fd(), text));
  }
  int Truncate(int64_t length) override {
    const int error = Cut(Fd(), length);
    // Cut back to where the document began: nothing is left to mend.
    if (error == 0 && journal_ && journal_->written() && length <= journal_->former_length() &&
        ::fsync(Fd()) == 0) {
      journal_->Remove();
      unfinished_ = false;
    }
    return error;
  }

  int Close() override {
    if (fd_ < 0) return 0;
    if (journal_ && journal_->written()) {
      Step(ReportStep::kDocumentWritten);
      if (::fsync(fd_) != 0) return Failed(errno);
      Step(ReportStep::kDocumentFlushed);
    }
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0) return Failed(errno);
    if (journal_ && !unfinished_) journal_->Remove();
    return 0;
  }

  std::vector<Mend> Mends() const override { return mends_; }

 private:
  int Fd() const { return fd_ >= 0 ? fd_ : kept_; }

  // A document that could not be written whole stays in the journal until it is cut back.
  int Failed(int error) {
    if (error != 0) unfinished_ = true;
    return error;
  }

  int fd_;
  int kept_;  // -1 for devices and pipes
  bool unfinished_ = false;
  std::unique_ptr<AppendJournal> journal_;
  std::vector<Mend> mends_;
};

// A new report in the directory of the one it replaces, renamed over it by Close. The former
// file stays locked meanwhile, so that runs appending to it finish first, and those that wait
// find the new file once it is in place. Both names are taken in the directory that was
// opened when the report was looked up, so that neither can lead elsewhere since.
class PosixReplacement : public ReportFile {
 public:
  PosixReplacement(int fd, std::string temp, Place& place, int former, std::vector<Mend> mends)
      : fd_(fd),
        lock_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)),
        temp_(std::move(temp)),
        former_(former),
        mends_(std::move(mends)) {
    std::swap(place_.dir, place.dir);
    place_.name = place.name;
  }
  ~PosixReplacement() override {
    EndWrites();
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlinkat(place_.dir, temp_.c_str(), 0);
    }
    if (lock_ >= 0) ::close(lock_);
    if (former_ >= 0) ::close(former_);
  }

  bool IsRegular() const override { return true; }
  int Size(int64_t& size) override {
    if (const int error = EndWrites()) return error;
    return FileSize(fd_, size);
  }
  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    if (const int error = EndWrites()) return error;
    return ReadOnce(fd_, offset, buffer, count, got);
  }
  int Write(std::string_view text) override {
    if (const int error = EndWrites()) return error;
    return WriteText(fd_, text);
  }
  // The text is written on the helper, which gives back the one it wrote before; a failed
  // write shows at a later call.
  int Pass(std::string& text) override {
    const int error = EndWrites();
    std::swap(text, writing_);
    text.clear();
    writer_.Run([this] { error_ = WriteOut(writing_); });
    return error;
  }
  int Truncate(int64_t length) override {
    if (const int error = EndWrites()) return error;
    return Cut(fd_, length);
  }

  int Close() override {
    if (fd_ < 0) return 0;
    int error = EndWrites();
    if (error == 0 && lock_ < 0) error = EBADF;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0) Step(ReportStep::kTemporaryWritten);
    if (error == 0 && ::renameat(place_.dir, temp_.c_str(), place_.dir, place_.name.c_str()) != 0) {
      error = errno;
    }
    if (error != 0) ::unlinkat(place_.dir, temp_.c_str(), 0);
    // The new file's lock goes once it has the report's name, the former file's after it.
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    if (former_ >= 0) ::close(former_);
    former_ = -1;
    return error;
  }

  std::vector<Mend> Mends() const override { return mends_; }

 private:
  // ext4 writes a file out before it is renamed over another (so that a crash leaves the old
  // file or the whole new one): for a report of 11 MB, 6 to 12 ms of the run. A helper writes
  // each piece and starts writing it out to the disk while the next is composed, and the
  // rename then finds little left to do. The start is only a hint: the errors that count are
  // the write's, and the close's.
  int WriteOut(const std::string& piece) {
    if (failed_) return 0;  // shown already
    int error = 0;
    if (!WriteAll(fd_, piece.data(), piece.size(), error)) {
      failed_ = true;
      return error;
    }
    // Where the piece lies, from the descriptor's offset: a Write between two pieces moves it.
    const off_t size = static_cast<off_t>(piece.size());
    static_cast<void>(
        ::sync_file_range(fd_, ::lseek(fd_, 0, SEEK_CUR) - size, size, SYNC_FILE_RANGE_WRITE));
    return 0;
  }
  // The writes' first failure not shown yet, once they are over; before fd_ is closed too,
  // which a write might otherwise find reused.
  int EndWrites() {
    writer_.Wait();
    return std::exchange(error_, 0);
  }

  int fd_;
  int lock_;  // the same open file, so that the lock outlasts fd_ until the rename
  std::string temp_;
  Place place_;
  int former_;  // the file replaced, locked; -1 when there was none
  std::vector<Mend> mends_;
  std::string writing_;  // the helper's while it writes
  int error_ = 0;
  bool failed_ = false;  // the helper's alone
  WorkThread writer_;    // last
};

class PosixFileSystem : public FileSystem {
 public:
  bool IsFile(const std::string& path) override { return ResolveFile(path).has_value(); }

  std::unique_ptr<ReadFile> OpenRead(const std::string& path, int& error) override {
    const std::string name = ReadName(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    struct stat st;
    const int stat_error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (stat_error != 0 || S_ISDIR(st.st_mode)) {
      error = stat_error != 0 ? stat_error : EISDIR;
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixReadFile>(fd, path);
  }

  bool Identify(const std::string& path, FileId& id) override {
    struct stat st;
    if (::stat(ReadName(path).c_str(), &st) != 0) return false;
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
  }

  bool IsDirectory(const std::string& path) override { return IsKind(path, S_IFDIR); }

  std::string ErrorText(int error) override { return std::strerror(error); }

  std::string CurrentDirectory() override {
    std::string dir(4096, '\0');
    if (::getcwd(dir.data(), dir.size()) == nullptr) return ".";
    dir.resize(std::strlen(dir.c_str()));
    return dir;
  }

  std::unique_ptr<ReportFile> OpenAppend(const std::string& path, int& error) override {
    const std::string& name = path;
    // Where an end-of-file mark is cut before appending, the file's end is read back first.
    const int access = Traits().cut_eof_mark ? O_RDWR : O_WRONLY;
    for (int attempt = 1;; ++attempt) {
      Place place;
      error = Locate(name, place);
      if (error != 0) return nullptr;
      const int fd = ::openat(place.dir, place.name.c_str(),
                              access | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        error = errno;
        // A link took the file's place since it was looked up.
        if (error == ELOOP && attempt < kLockAttempts) continue;
        return nullptr;
      }
      struct stat st;
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::make_unique<PosixReportFile>(fd, -1);
      }
      error = LockExclusive(fd);
      if (error == 0 && !StillNamedBy(fd, name) && attempt < kLockAttempts) {
        ::close(fd);
        continue;
      }
      const int kept = error == 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
      if (kept < 0) {
        if (error == 0) error = errno;
        ::close(fd);
        return nullptr;
      }
      std::vector<ReportFile::Mend> mends = MendLeftovers(place, fd);
      return std::make_unique<PosixReportFile>(fd, kept, std::make_unique<AppendJournal>(place),
                                               std::move(mends));
    }
  }

  std::unique_ptr<ReportFile> Replace(const std::string& path, int& error) override {
    const std::string& name = path;
    for (int attempt = 1;; ++attempt) {
      Place place;
      error = Locate(name, place);
      if (error != 0) return nullptr;
      struct stat st;
      int former = -1;
      mode_t mode = 0666 & ~CurrentUmask();
      error = StatPlace(place, st);
      if (error != 0) {
        // A name that ends in "/" names a directory, which cannot be made here.
        if (error != ENOENT || place.name.back() == '/') return nullptr;
      } else if (S_ISLNK(st.st_mode)) {
        // A link took the file's place since it was looked up.
        error = ELOOP;
        if (attempt < kLockAttempts) continue;
        return nullptr;
      } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return nullptr;
      } else if (!S_ISREG(st.st_mode)) {
        const int fd =
            ::openat(place.dir, place.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
          error = errno;
          return nullptr;
        }
        return std::make_unique<PosixReportFile>(fd, -1);
      } else {
        // Opened for writing, so that a report the user may not write is not replaced either.
        former = ::openat(place.dir, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        error = former < 0 ? errno : LockExclusive(former);
        if (((error == ELOOP && former < 0) || (error == 0 && !StillNamedBy(former, name))) &&
            attempt < kLockAttempts) {
          if (former >= 0) ::close(former);
          continue;
        }
        if (error == 0 && ::fstat(former, &st) != 0) error = errno;
        if (error != 0) {
          if (former >= 0) ::close(former);
          return nullptr;
        }
        mode = st.st_mode & 07777;
      }
      std::vector<ReportFile::Mend> mends = MendLeftovers(place, former);
      std::string temp;
      const int fd = CreateTemporary(place, temp);
      if (fd < 0) {
        error = errno;
        if (former >= 0) ::close(former);
        return nullptr;
      }
      auto file = std::make_unique<PosixReplacement>(fd, temp, place, former, std::move(mends));
      if (former >= 0) {
        // The former owner and group where the user may give them (the superuser may),
        // otherwise the user's; before the mode, whose set-id bits chown would clear.
        const int owner_kept = ::fchown(fd, st.st_uid, st.st_gid);
        static_cast<void>(owner_kept);
      }
      if (::fchmod(fd, mode) != 0) {
        error = errno;
        return nullptr;
      }
      return file;
    }
  }

  int PublishNew(const std::string& dir, std::string_view bytes,
                 const std::function<std::string(unsigned)>& candidate,
                 std::string& name) override {
    const std::string host = dir.empty() ? std::string(".") : dir;
    const std::string prefix = host.back() == '/' ? host : host + "/";
    std::string temp = prefix + ".talvek-XXXXXX.tmp";
    const int fd = ::mkostemps(temp.data(), 4, O_CLOEXEC);
    if (fd < 0) return errno;
    // Readable as any new file is, for a tosser that may run as another user.
    int error = ::fchmod(fd, 0666 & ~CurrentUmask()) == 0 ? 0 : errno;
    if (error == 0) error = WriteText(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    bool renamed = false;
    for (unsigned n = 0; error == 0; ++n) {
      if (n == kPublishAttempts) {
        error = EEXIST;
        break;
      }
      name = candidate(n);
      if (HasEntryIgnoringCase(host, name)) continue;
      const std::string target = prefix + name;
      if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        renamed = true;
        break;
      }
      // Where the file system cannot rename so, a second name, and the first one removed.
      error = errno;
      if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        error = ::link(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
        if (error == 0) break;
      }
      if (error == EEXIST) error = 0;
    }
    if (!renamed) ::unlink(temp.c_str());
    if (error == 0) {
      // The new name itself reaches the disk with the directory.
      const int dir_fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd >= 0) {
        static_cast<void>(::fsync(dir_fd));
        ::close(dir_fd);
      }
    }
    return error;
  }

 private:
  static bool HasEntryIgnoringCase(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(d)) {
      if (EqualsIgnoringAsciiCase(entry->d_name, name)) {
        found = true;
        break;
      }
    }
    ::closedir(d);
    return found;
  }

  // The regular file the path names, its last component matched without regard to ASCII
  // case.
  static std::optional<std::string> ResolveFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return MatchEntry(dir, name, S_IFREG);
  }

  // What a file is read under: the regular file that matches, otherwise the path as given.
  static std::string ReadName(const std::string& path) { return ResolveFile(path).value_or(path); }
};

class SystemClock : public Clock {
 public:
  CivilDate SystemDate() const override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return CivilDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
  }
  CivilTime UtcNow() const override {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    return CivilTime{
        {utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900}, utc.tm_hour, utc.tm_min, utc.tm_sec};
  }
  RunStamp Stamp() const override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return RunStamp{{{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900},
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec},
                    static_cast<int>(local.tm_gmtoff / 60),
                    static_cast<uint32_t>(::getpid())};
  }
};

class PosixEnvironment : public Environment {
 public:
  std::string Get(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
  }
};

class PosixPlatform : public HostPlatform {
 public:
  PosixPlatform(int argc, char** argv)
      : platform_{{argv + (argc > 0 ? 1 : 0), argv + argc}, console_, *fs_, clock_, dos_, env_} {
    // A full disk or a file-size limit must show up as a failed write, not end the process.
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    bus_error::console = &console_;
  }
  Platform& platform() override { return platform_; }

 private:
  PosixConsole console_;
  std::unique_ptr<FileSystem> fs_ = MakeHostFileSystem();
  SystemClock clock_;
  NoDosServices dos_;
  PosixEnvironment env_;
  Platform platform_;
};

}  // namespace

int RefusedLinkError(const std::string& path) {
  Place place;
  return Locate(path, place) != 0 && place.refused_link ? EACCES : 0;
}

int CreateNewFile(const std::string& path) {
  Place place;
  if (const int error = Locate(path, place)) return error;
  const int fd = ::openat(place.dir, place.name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

void ReuseFreedBlocks() {
#ifdef __GLIBC__
  // Up to 32 MiB from the heap, glibc's own upper bound for the threshold it moves by itself.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

std::unique_ptr<FileSystem> MakeHostFileSystem() {
  auto host = std::make_unique<PosixFileSystem>();
  if (!Traits().dos_paths) return host;
  return MakeDosPathFileSystem(std::move(host),
                               [](const std::string& dir, const std::string& name) {
                                 return MatchEntry(dir, name, S_IFDIR);
                               });
}

std::unique_ptr<HostPlatform> MakeHostPlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace talvek

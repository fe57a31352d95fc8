// The Win32 platform layer. Paths and parameters are bytes in the process's ANSI code page and
// go to the ANSI API unchanged, so that names typed in any code page find their files; the file
// system matches names in any letter case itself.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/side_files.h"
#include "platform/report_steps.h"

namespace talvek {

void (*report_step_hook)(ReportStep step) = nullptr;

namespace {

void Step(ReportStep step) {
  if (report_step_hook != nullptr) report_step_hook(step);
}

// Console handles of older Windows refuse single writes of more than some 64 KiB.
constexpr DWORD kMaxConsoleWrite = 32 * 1024;
constexpr DWORD kMaxFileTransfer = 1u << 30;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int LastError() {
  return static_cast<int>(::GetLastError());
}

int WriteAll(HANDLE handle, const char* data, size_t size, DWORD max_chunk) {
  while (size > 0) {
    const DWORD chunk = size < max_chunk ? static_cast<DWORD>(size) : max_chunk;
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr)) return LastError();
    // A handle that takes nothing would make this loop forever.
    if (written == 0) return ERROR_WRITE_FAULT;
    data += written;
    size -= written;
  }
  return 0;
}

// Reads up to count bytes at offset through one synchronous handle; fewer at the end.
int ReadBlocks(HANDLE handle, int64_t offset, char* buffer, size_t count, size_t& got) {
  got = 0;
  while (got < count) {
    const size_t left = count - got;
    const DWORD chunk = left < kMaxFileTransfer ? static_cast<DWORD>(left) : kMaxFileTransfer;
    const auto at = static_cast<uint64_t>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (!::ReadFile(handle, buffer + got, chunk, &n, &where)) {
      const int error = LastError();
      if (error == ERROR_HANDLE_EOF) break;
      return error;
    }
    if (n == 0) break;
    got += n;
  }
  return 0;
}

int FileSize(HANDLE handle, int64_t& size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(handle, &value)) return LastError();
  size = value.QuadPart;
  return 0;
}

int Cut(HANDLE handle, int64_t length) {
  LARGE_INTEGER at;
  at.QuadPart = length;
  if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    return LastError();
  }
  return 0;
}

// Whether the handle is a console window; a character device such as NUL is none.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

// Bytes go out as they are, to a console window as to a redirected handle: the lines already
// end as they should. Standard output is written at once: a report sent there must learn of
// a failed write. Messages are kept in a buffer until standard output is written or the
// buffer is full, or at once on a console, where progress must show; so both streams leave
// in the order written.
class Win32Console : public Console {
 public:
  Win32Console()
      : out_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        err_(::GetStdHandle(STD_ERROR_HANDLE)),
        error_is_terminal_(IsConsole(err_)),
        output_is_terminal_(IsConsole(out_)),
        utf8_(::GetConsoleOutputCP() == CP_UTF8) {}

  int WriteStandardOutput(std::string_view text) override {
    Flush();
    return WriteAll(out_, text.data(), text.size(), kMaxConsoleWrite);
  }

  void WriteStandardError(std::string_view text) override {
    if (length_ + text.size() > sizeof buffer_) Flush();
    if (text.size() > sizeof buffer_) {
      WriteAll(err_, text.data(), text.size(), kMaxConsoleWrite);
      return;
    }
    std::memcpy(buffer_ + length_, text.data(), text.size());
    length_ += text.size();
    if (error_is_terminal_) Flush();
  }

  bool StandardErrorIsTerminal() override { return error_is_terminal_; }
  bool StandardOutputIsTerminal() override { return output_is_terminal_; }
  // A console window in another code page shows the report's bytes in that code page.
  bool TerminalTakesUtf8() override { return utf8_; }

  void Flush() override {
    WriteAll(err_, buffer_, length_, kMaxConsoleWrite);
    length_ = 0;
  }

 private:
  HANDLE out_;
  HANDLE err_;
  bool error_is_terminal_;
  bool output_is_terminal_;
  bool utf8_;
  char buffer_[1 << 16];  // messages not yet written
  size_t length_ = 0;
};

class Win32ReadFile : public ReadFile {
 public:
  explicit Win32ReadFile(HANDLE handle) : handle_(handle) {}
  ~Win32ReadFile() override { ::CloseHandle(handle_); }

  int Size(int64_t& size) override { return FileSize(handle_, size); }

  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    return ReadBlocks(handle_, offset, buffer, count, got);
  }

 private:
  HANDLE handle_;
};

// The directory part of a path, with its separator (or the drive's colon); empty for a name
// in the current directory.
std::string DirectoryOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The last component of a path.
std::string NameOf(const std::string& path) {
  return path.substr(DirectoryOf(path).size());
}

// Whether the side files of the report take their short names: where the path of a long one,
// moved aside, would not fit in the ANSI API's paths.
bool ShortSideNames(const std::string& report) {
  return DirectoryOf(report).size() + AsideName(TemporaryName(NameOf(report), "123456")).size() >=
         MAX_PATH;
}

// A new file of a name that no other has, beside target and named after it. No other program
// may open it while it is open here: that is its lock, which tells it from one that a killed
// run left.
HANDLE CreateBeside(const std::string& target, DWORD attributes, std::string& name, int& error) {
  static uint64_t state = uint64_t{::GetCurrentProcessId()} << 32 ^ ::GetTickCount64();
  for (unsigned n = 0; n < 100; ++n) {
    name = DirectoryOf(target) +
           TemporaryName(NameOf(target), UniquePart(state), ShortSideNames(target));
    const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = LastError();
    if (error != ERROR_FILE_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

int LockExclusive(HANDLE handle);
bool IsLockedByAnother(HANDLE handle);

// Removes the new files of replacements of the report that killed runs left, which no run has
// open. A former report that a killed replacement had moved aside takes its name back where
// the report is missing, and is removed otherwise.
void RemoveLeftTemporaries(const std::string& report) {
  const std::string dir = DirectoryOf(report);
  const std::string name = NameOf(report);
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((dir + ".*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> asides;
  do {
    if (IsTemporaryOf(found.cFileName, name, true)) {
      ::DeleteFileA((dir + found.cFileName).c_str());  // fails while its run has it open
    } else if (IsAsideOf(found.cFileName, name, true)) {
      asides.push_back(dir + found.cFileName);
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  for (const std::string& aside : asides) {
    const HANDLE handle = ::CreateFileA(aside.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    const bool left = !IsLockedByAnother(handle);
    ::CloseHandle(handle);
    if (!left) continue;
    if (::GetFileAttributesA(report.c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND) {
      ::MoveFileExA(aside.c_str(), report.c_str(), MOVEFILE_WRITE_THROUGH);
    } else {
      ::DeleteFileA(aside.c_str());
    }
  }
}

// Under the report's lock: cuts back a document that a killed append left, by its journal, and
// removes the journal; one that does not fit the file is left alone.
void MendKilledAppend(const std::string& report, HANDLE file,
                      std::vector<ReportFile::Mend>& mends) {
  // A run that named the report by a longer path took the short form; so look for both.
  std::string journal;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (const bool short_form : {false, true}) {
    journal = DirectoryOf(report) + JournalName(NameOf(report), short_form);
    handle = ::CreateFileA(journal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const int error = handle == INVALID_HANDLE_VALUE ? LastError() : 0;
    if (error == 0) break;
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
        error != ERROR_FILENAME_EXCED_RANGE) {
      mends.push_back({false, journal});
      return;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return;
  char text[64];
  size_t got = 0;
  int64_t size = 0;
  int64_t former_length = 0;
  const bool fits = ReadBlocks(handle, 0, text, sizeof text, got) == 0 &&
                    ReadJournal(std::string_view(text, got), former_length) &&
                    FileSize(file, size) == 0 && size >= former_length;
  ::CloseHandle(handle);
  const bool longer = fits && size > former_length;
  if (!fits || (longer && (Cut(file, former_length) != 0 || !::FlushFileBuffers(file)))) {
    mends.push_back({false, journal});
    return;
  }
  if (longer) mends.push_back({true, ""});
  ::DeleteFileA(journal.c_str());
}

// The journal of one append, beside the report: it records the report's former length before
// the first byte of the document is written and is removed once the document is on the disk,
// or once it has been cut away again. Where it cannot be made, the append goes without it.
class AppendJournal {
 public:
  explicit AppendJournal(std::string report)
      : report_(std::move(report)),
        name_(DirectoryOf(report_) + JournalName(NameOf(report_), ShortSideNames(report_))) {}

  bool made() const { return made_; }
  bool written() const { return written_; }
  int64_t former_length() const { return former_length_; }

  // Written under a name of its own, then given the journal's unless that is taken, so that a
  // killed run never leaves a journal that is not whole.
  void Write(int64_t former_length) {
    made_ = true;
    std::string temp;
    int error = 0;
    const HANDLE handle = CreateBeside(report_, FILE_ATTRIBUTE_NORMAL, temp, error);
    if (handle == INVALID_HANDLE_VALUE) return;
    const std::string text = JournalText(former_length);
    const bool flushed = WriteAll(handle, text.data(), text.size(), kMaxFileTransfer) == 0 &&
                         ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
    if (!flushed || !::MoveFileExA(temp.c_str(), name_.c_str(), MOVEFILE_WRITE_THROUGH)) {
      ::DeleteFileA(temp.c_str());
      return;
    }
    written_ = true;
    former_length_ = former_length;
    Step(ReportStep::kJournalWritten);
  }

  void Remove() {
    if (!written_) return;
    ::DeleteFileA(name_.c_str());
    written_ = false;
  }

 private:
  std::string report_;
  std::string name_;
  bool made_ = false;
  bool written_ = false;
  int64_t former_length_ = 0;
};

// A regular file keeps a second handle of the same open file, so that a failed close can still
// be undone through it.
class Win32ReportFile : public ReportFile {
 public:
  Win32ReportFile(HANDLE handle, HANDLE kept, std::unique_ptr<AppendJournal> journal = nullptr,
                  std::vector<Mend> mends = {})
      : handle_(handle), kept_(kept), journal_(std::move(journal)), mends_(std::move(mends)) {}
  ~Win32ReportFile() override {
    Close();
    if (kept_ != INVALID_HANDLE_VALUE) ::CloseHandle(kept_);
  }

  bool IsRegular() const override { return kept_ != INVALID_HANDLE_VALUE; }

  int Size(int64_t& size) override { return FileSize(Handle(), size); }

  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    return ReadBlocks(Handle(), offset, buffer, count, got);
  }

  int Write(std::string_view text) override {
    if (!IsRegular()) return WriteAll(Handle(), text.data(), text.size(), kMaxConsoleWrite);
    if (journal_ && !journal_->made() && handle_ != INVALID_HANDLE_VALUE) {
      int64_t size = 0;
      if (const int error = FileSize(handle_, size)) return error;
      journal_->Write(size);
    }
    if (!::SetFilePointerEx(Handle(), LARGE_INTEGER{}, nullptr, FILE_END)) return LastError();
    if (report_step_hook != nullptr && journal_ && journal_->written() && text.size() > 1) {
      const size_t half = text.size() / 2;
      if (const int error = WriteAll(Handle(), text.data(), half, kMaxFileTransfer)) {
        return Failed(error);
      }
      Step(ReportStep::kDocumentHalfWritten);
      text.remove_prefix(half);
    }
    return Failed(WriteAll(Handle(), text.data(), text.size(), kMaxFileTransfer));
  }

  int Truncate(int64_t length) override {
    const int error = Cut(Handle(), length);
    // Cut back to where the document began: nothing is left to mend.
    if (error == 0 && journal_ && journal_->written() && length <= journal_->former_length() &&
        ::FlushFileBuffers(Handle())) {
      journal_->Remove();
      unfinished_ = false;
    }
    return error;
  }

  int Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    if (journal_ && journal_->written()) {
      Step(ReportStep::kDocumentWritten);
      if (!::FlushFileBuffers(handle_)) return Failed(LastError());
      Step(ReportStep::kDocumentFlushed);
    }
    const bool closed = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!closed) return Failed(LastError());
    if (journal_ && !unfinished_) journal_->Remove();
    return 0;
  }

  std::vector<Mend> Mends() const override { return mends_; }

 private:
  HANDLE Handle() const { return handle_ != INVALID_HANDLE_VALUE ? handle_ : kept_; }

  // A document that could not be written whole stays in the journal until it is cut back.
  int Failed(int error) {
    if (error != 0) unfinished_ = true;
    return error;
  }

  HANDLE handle_;
  HANDLE kept_;  // INVALID_HANDLE_VALUE for devices and pipes
  bool unfinished_ = false;
  std::unique_ptr<AppendJournal> journal_;
  std::vector<Mend> mends_;
};

// The identity of an open file: its volume's serial number and its index there.
bool IdentifyHandle(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  id = {info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
  return true;
}

bool IdentifyPath(const std::string& path, FileId& id) {
  // No access asked for: a file that another program holds open is known too; directories
  // open only with the backup flag.
  const HANDLE handle = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentifyHandle(handle, id);
  ::CloseHandle(handle);
  return known;
}

// Runs that write one report take turns through an exclusive lock on one byte far past any
// report's end: Windows enforces byte-range locks on every read and write, so a lock on the
// text itself would also stop whoever reads the report meanwhile. The lock goes with the last
// handle of the open file.
int LockExclusive(HANDLE handle) {
  OVERLAPPED where{};
  where.Offset = 0xFFFFFFFE;
  where.OffsetHigh = 0x7FFFFFFF;
  return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) ? 0 : LastError();
}

// Whether a run holds the lock of LockExclusive on the open file.
bool IsLockedByAnother(HANDLE handle) {
  OVERLAPPED where{};
  where.Offset = 0xFFFFFFFE;
  where.OffsetHigh = 0x7FFFFFFF;
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    return true;
  }
  ::UnlockFileEx(handle, 0, 1, 0, &where);
  return false;
}

// Whether the open file is still the one the path names: while a run waited for the lock,
// another may have put a new file in its place.
bool StillNamedBy(HANDLE handle, const std::string& path) {
  FileId open_file;
  FileId named;
  return IdentifyHandle(handle, open_file) && IdentifyPath(path, named) && open_file == named;
}

// How often a run looks again for the file after it was replaced under the waiting lock.
constexpr int kLockAttempts = 100;

// The file that a symbolic link (or a chain of them) names; the path itself when it is none.
std::string FollowLinks(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  const HANDLE handle = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::string target(MAX_PATH, '\0');
  DWORD length = ::GetFinalPathNameByHandleA(handle, target.data(), MAX_PATH, 0);
  if (length >= MAX_PATH) {
    target.resize(length);
    length = ::GetFinalPathNameByHandleA(handle, target.data(), length, 0);
  }
  ::CloseHandle(handle);
  if (length == 0 || length >= target.size()) return path;
  target.resize(length);
  return target;
}

// A new report in the directory of the one it replaces, put in its place by Close. The former
// file stays open and locked meanwhile, so that runs appending to it finish first, and those
// that wait find the new file once it is in place: since Windows renames no file over one that
// is open, Close first moves the former file aside, still open and locked, then gives its name
// to the new one.
class Win32Replacement : public ReportFile {
 public:
  Win32Replacement(HANDLE handle, std::string temp, std::string target, HANDLE former,
                   std::vector<Mend> mends)
      : handle_(handle),
        temp_(std::move(temp)),
        target_(std::move(target)),
        former_(former),
        mends_(std::move(mends)) {}
  ~Win32Replacement() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle_);
      ::DeleteFileA(temp_.c_str());
    }
    if (former_ != INVALID_HANDLE_VALUE) ::CloseHandle(former_);
  }

  bool IsRegular() const override { return true; }
  int Size(int64_t& size) override { return FileSize(handle_, size); }
  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    return ReadBlocks(handle_, offset, buffer, count, got);
  }
  int Write(std::string_view text) override {
    return WriteAll(handle_, text.data(), text.size(), kMaxFileTransfer);
  }
  int Truncate(int64_t length) override { return Cut(handle_, length); }

  int Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    int error = ::CloseHandle(handle_) ? 0 : LastError();
    handle_ = INVALID_HANDLE_VALUE;
    if (error == 0) Step(ReportStep::kTemporaryWritten);
    const std::string aside = AsideName(temp_);
    bool moved_aside = false;
    if (error == 0 && former_ != INVALID_HANDLE_VALUE) {
      moved_aside = ::MoveFileExA(target_.c_str(), aside.c_str(), 0);
      if (!moved_aside) error = LastError();
    }
    if (error == 0 && !::MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      error = LastError();
      // The former file takes its name back; should even that fail, it stays aside, whole.
      if (moved_aside && ::MoveFileExA(aside.c_str(), target_.c_str(), 0)) moved_aside = false;
    }
    if (error != 0) ::DeleteFileA(temp_.c_str());
    if (former_ != INVALID_HANDLE_VALUE) ::CloseHandle(former_);
    former_ = INVALID_HANDLE_VALUE;
    if (error == 0 && moved_aside) ::DeleteFileA(aside.c_str());
    return error;
  }

  std::vector<Mend> Mends() const override { return mends_; }

 private:
  HANDLE handle_;
  std::string temp_;
  std::string target_;
  HANDLE former_;  // the file replaced, locked; INVALID_HANDLE_VALUE when there was none
  std::vector<Mend> mends_;
};

class Win32FileSystem : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::unique_ptr<ReadFile> OpenRead(const std::string& path, int& error) override {
    // ALLFIX may write its files while the report is made.
    const HANDLE handle =
        ::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = LastError();
      return nullptr;
    }
    return std::make_unique<Win32ReadFile>(handle);
  }

  bool Identify(const std::string& path, FileId& id) override { return IdentifyPath(path, id); }

  bool IsDirectory(const std::string& path) override {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  // The system's message in the user's language, without the line end it comes with.
  std::string ErrorText(int error) override {
    char* text = nullptr;
    DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
      while (length > 0 &&
             (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
        --length;
      }
      message.assign(text, length);
    }
    if (text != nullptr) ::LocalFree(text);
    return message.empty() ? "Error " + std::to_string(error) : message;
  }

  std::string CurrentDirectory() override {
    const DWORD size = ::GetCurrentDirectoryA(0, nullptr);
    std::string dir(size, '\0');
    const DWORD length = size == 0 ? 0 : ::GetCurrentDirectoryA(size, dir.data());
    if (length == 0 || length >= size) return ".";
    dir.resize(length);
    return dir;
  }

  std::unique_ptr<ReportFile> OpenAppend(const std::string& path, int& error) override {
    RemoveLeftTemporaries(path);
    for (int attempt = 1;; ++attempt) {
      const HANDLE handle = OpenForWriting(path, OPEN_ALWAYS, error);
      if (handle == INVALID_HANDLE_VALUE) return nullptr;
      if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return std::make_unique<Win32ReportFile>(handle, INVALID_HANDLE_VALUE);
      }
      error = LockExclusive(handle);
      if (error == 0 && !StillNamedBy(handle, path) && attempt < kLockAttempts) {
        ::CloseHandle(handle);
        continue;
      }
      HANDLE kept = INVALID_HANDLE_VALUE;
      const HANDLE self = ::GetCurrentProcess();
      if (error == 0 &&
          !::DuplicateHandle(self, handle, self, &kept, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        error = LastError();
      }
      if (error != 0) {
        ::CloseHandle(handle);
        return nullptr;
      }
      std::vector<ReportFile::Mend> mends;
      MendKilledAppend(path, handle, mends);
      return std::make_unique<Win32ReportFile>(handle, kept, std::make_unique<AppendJournal>(path),
                                               std::move(mends));
    }
  }

  std::unique_ptr<ReportFile> Replace(const std::string& path, int& error) override {
    RemoveLeftTemporaries(FollowLinks(path));
    for (int attempt = 1;; ++attempt) {
      std::string target = FollowLinks(path);
      std::vector<ReportFile::Mend> mends;
      // Opened for writing, so that a report that may not be written is not replaced either;
      // a directory cannot be.
      HANDLE former = OpenForWriting(target, OPEN_EXISTING, error);
      DWORD attributes = FILE_ATTRIBUTE_NORMAL;
      if (former == INVALID_HANDLE_VALUE) {
        if (error != ERROR_FILE_NOT_FOUND) return nullptr;
      } else if (::GetFileType(former) != FILE_TYPE_DISK) {
        return std::make_unique<Win32ReportFile>(former, INVALID_HANDLE_VALUE);
      } else {
        error = LockExclusive(former);
        if (error == 0 && !StillNamedBy(former, target) && attempt < kLockAttempts) {
          ::CloseHandle(former);
          continue;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (error == 0 && !::GetFileInformationByHandle(former, &info)) error = LastError();
        if (error != 0) {
          ::CloseHandle(former);
          return nullptr;
        }
        // The new report keeps the former one's name as it is written, whatever the case of
        // the one given, and its attributes, hidden or archive for example.
        WIN32_FIND_DATAA found;
        const HANDLE search = ::FindFirstFileA(target.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
          ::FindClose(search);
          target = DirectoryOf(target) + found.cFileName;
        }
        attributes =
            info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        MendKilledAppend(target, former, mends);
      }
      std::string temp;
      const HANDLE handle = CreateBeside(target, attributes, temp, error);
      if (handle == INVALID_HANDLE_VALUE) {
        if (former != INVALID_HANDLE_VALUE) ::CloseHandle(former);
        return nullptr;
      }
      return std::make_unique<Win32Replacement>(handle, temp, target, former, std::move(mends));
    }
  }

  // The file system matches names in any letter case, so a rename that does not replace also
  // refuses a name that exists in another case.
  int PublishNew(const std::string& dir, std::string_view bytes,
                 const std::function<std::string(unsigned)>& candidate,
                 std::string& name) override {
    std::string folder = dir.empty() ? std::string(".") : dir;
    if (folder.back() != '\\' && folder.back() != '/' && folder.back() != ':') folder += '\\';
    std::string temp;
    int error = 0;
    const HANDLE handle = CreateBeside(folder + "x.tmp", FILE_ATTRIBUTE_NORMAL, temp, error);
    if (handle == INVALID_HANDLE_VALUE) return error;
    error = WriteAll(handle, bytes.data(), bytes.size(), kMaxFileTransfer);
    if (error == 0 && !::FlushFileBuffers(handle)) error = LastError();
    if (!::CloseHandle(handle) && error == 0) error = LastError();
    for (unsigned n = 0; error == 0; ++n) {
      if (n == kPublishAttempts) {
        error = ERROR_ALREADY_EXISTS;
        break;
      }
      name = candidate(n);
      if (::MoveFileExA(temp.c_str(), (folder + name).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
      }
      error = LastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) error = 0;
    }
    ::DeleteFileA(temp.c_str());
    return error;
  }

 private:
  // Shared for deleting too, so that a run replacing the report can move it aside while
  // others wait for its lock.
  static HANDLE OpenForWriting(const std::string& path, DWORD disposition, int& error) {
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                        nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = LastError();
    return handle;
  }
};

class LocalClock : public Clock {
 public:
  CivilDate SystemDate() const override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return CivilDate{now.wDay, now.wMonth, now.wYear};
  }
  CivilTime UtcNow() const override {
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    return CivilTime{{now.wDay, now.wMonth, now.wYear}, now.wHour, now.wMinute, now.wSecond};
  }
  RunStamp Stamp() const override {
    SYSTEMTIME utc;
    ::GetSystemTime(&utc);
    SYSTEMTIME local;
    FILETIME utc_time;
    FILETIME local_time;
    int offset = 0;
    if (::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) &&
        ::SystemTimeToFileTime(&utc, &utc_time) && ::SystemTimeToFileTime(&local, &local_time)) {
      const auto ticks = [](const FILETIME& t) {
        return static_cast<int64_t>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
      };
      // 100-nanosecond ticks; the offset in whole minutes
      offset = static_cast<int>((ticks(local_time) - ticks(utc_time)) / 600000000);
    } else {
      local = utc;
    }
    return RunStamp{
        {{local.wDay, local.wMonth, local.wYear}, local.wHour, local.wMinute, local.wSecond},
        offset,
        static_cast<uint32_t>(::GetCurrentProcessId())};
  }
};

class Win32Environment : public Environment {
 public:
  std::string Get(const std::string& name) const override {
    std::string value(256, '\0');
    for (;;) {
      const DWORD length =
          ::GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (length == 0) return std::string();
      if (length < value.size()) {
        value.resize(length);
        return value;
      }
      value.resize(length);  // the size needed, with the terminating zero
    }
  }
};

class Win32Platform : public HostPlatform {
 public:
  Win32Platform(int argc, char** argv)
      : platform_{{argv + (argc > 0 ? 1 : 0), argv + argc}, console_, fs_, clock_, dos_, env_} {}
  Platform& platform() override { return platform_; }

 private:
  Win32Console console_;
  Win32FileSystem fs_;
  LocalClock clock_;
  NoDosServices dos_;
  Win32Environment env_;
  Platform platform_;
};

}  // namespace

// Windows makes no symbolic links in shared directories that another user could plant.
int RefusedLinkError(const std::string&) {
  return 0;
}

int CreateNewFile(const std::string& path) {
  const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  ::CloseHandle(handle);
  return 0;
}

// The process heap keeps freed blocks of its own accord.
void ReuseFreedBlocks() {}

std::unique_ptr<FileSystem> MakeHostFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

std::unique_ptr<HostPlatform> MakeHostPlatform(int argc, char** argv) {
  // Whatever reaches the standard streams through the C library (the main routine's last word
  // when memory runs out) keeps its CR LF as written instead of becoming CR CR LF.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  return std::make_unique<Win32Platform>(argc, argv);
}

}  // namespace talvek

// The disk, behind a thin interface so that tests can replace it.
#ifndef TALVEK_BASE_FILE_SYSTEM_H_
#define TALVEK_BASE_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talvek {

// Error results are the C library's errno values; 0 is success.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  virtual int Size(int64_t& size) = 0;
  // Reads up to count bytes at offset; fewer (even none) at the end of the file.
  virtual int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) = 0;
  // A read-only view of count bytes at offset (a multiple of 64 KiB) that lie within the
  // file, valid until Unmap; null where files cannot be mapped.
  virtual const char* Map(int64_t /*offset*/, size_t /*count*/) { return nullptr; }
  virtual void Unmap(const char* /*view*/, size_t /*count*/) {}
};

class ReportFile {
 public:
  virtual ~ReportFile() = default;
  // Regular files can be measured, read back and cut; devices and pipes cannot.
  virtual bool IsRegular() const = 0;
  virtual int Size(int64_t& size) = 0;
  virtual int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) = 0;
  // Writes all of the text at the end of the file. In a file opened for appending, Write and
  // Truncate also work after Close, so that a failed close can be undone.
  virtual int Write(std::string_view text) = 0;
  // The same for a text that the file may take: text comes back empty, perhaps with another's
  // room, and the write may go on after the call. Its failure then shows at a later call.
  virtual int Pass(std::string& text) {
    const int error = Write(text);
    text.clear();
    return error;
  }
  virtual int Truncate(int64_t length) = 0;
  // Ends the writing; a replacement takes the place of the former file only here.
  virtual int Close() = 0;

  // What opening the report found that a killed run had left beside it: a document cut back
  // to the length its journal recorded, or a journal that does not fit the file and was left
  // as it was (named as it was found).
  struct Mend {
    bool cut_back = false;
    std::string journal;  // the journal left alone; empty when cut back
  };
  virtual std::vector<Mend> Mends() const { return {}; }
};

// What two names of one file have in common, whatever the names: device and inode on POSIX,
// volume serial number and file index on Win32.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True for a regular file (links followed); a directory is no file.
  virtual bool IsFile(const std::string& path) = 0;
  virtual std::unique_ptr<ReadFile> OpenRead(const std::string& path, int& error) = 0;
  // The identity of what OpenRead would open under the path: a file, a directory or a device,
  // links followed. False when there is nothing.
  virtual bool Identify(const std::string& path, FileId& id) = 0;
  virtual std::string CurrentDirectory() = 0;
  // True for an existing directory (links followed).
  virtual bool IsDirectory(const std::string& path) = 0;
  // The system's own text for an error code of these operations, such as "Permission denied".
  virtual std::string ErrorText(int error) = 0;
  // Opens the file for appending, creating it (mode 0666 less the umask) when it is missing.
  // A regular file is locked against other runs that append to it or replace it until the
  // object is gone; a run that waited finds the file that took the former one's place.
  virtual std::unique_ptr<ReportFile> OpenAppend(const std::string& path, int& error) = 0;
  // A report that replaces what the path names. Where that is a regular file or nothing, a new
  // file in its directory (that of the file a symbolic link names) takes its place, with the
  // former file's permission bits, when Close succeeds; until then the former file stays as it
  // was, locked as for appending, and a replacement that is not closed is removed. Devices and
  // pipes are written in place; a directory fails with EISDIR.
  virtual std::unique_ptr<ReportFile> Replace(const std::string& path, int& error) = 0;
  // Puts a new file with the bytes into the directory, so that whoever scans it sees the
  // whole file or none: written under a temporary name that starts with a dot and flushed to
  // the disk, it then takes the first of the names candidate(0), candidate(1) ... that no
  // entry of the directory has in any letter case, with a rename that never replaces a file.
  // name is the one taken; on failure no file is left.
  virtual int PublishNew(const std::string& dir, std::string_view bytes,
                         const std::function<std::string(unsigned)>& candidate,
                         std::string& name) = 0;
};

// How many names a publication tries before it gives up.
inline constexpr unsigned kPublishAttempts = 1000;

}  // namespace talvek

#endif  // TALVEK_BASE_FILE_SYSTEM_H_

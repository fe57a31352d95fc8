// An in-memory disk whose faults a test chooses.
#ifndef TALVEK_TESTING_MEMORY_FILE_SYSTEM_H_
#define TALVEK_TESTING_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/file_system.h"

namespace talvek {

// Relative paths are taken from current_directory. As on the host, the last component of a
// file's name matches in any letter case when no file has it as it stands: the first match by
// bytes.
class MemoryFileSystem : public FileSystem {
 public:
  bool IsFile(const std::string& path) override { return Find(path) != files.end(); }
  std::unique_ptr<ReadFile> OpenRead(const std::string& path, int& error) override;
  // A file is known by its name, a directory by the names of the files in it.
  bool Identify(const std::string& path, FileId& id) override;
  std::string CurrentDirectory() override { return current_directory; }
  // The root, every directory that holds one of the files, and those made empty.
  bool IsDirectory(const std::string& path) override;
  std::string ErrorText(int error) override;
  std::unique_ptr<ReportFile> OpenAppend(const std::string& path, int& error) override;
  std::unique_ptr<ReportFile> Replace(const std::string& path, int& error) override;
  // Faults as for a report file: write_limit and write_error, close_error (the flush).
  int PublishNew(const std::string& dir, std::string_view bytes,
                 const std::function<std::string(unsigned)>& candidate, std::string& name) override;

  // The file's bytes under the name that a lookup of path uses.
  std::string& File(const std::string& path) { return files[Full(path)]; }

  std::map<std::string, std::string> files;
  std::set<std::string> directories;  // made empty, without a "/" at the end
  std::string current_directory = "/work";
  // Faults: reads that reach this offset fail with read_error; writes fail with write_error
  // once the file would grow beyond write_limit bytes; Close fails with close_error.
  int64_t read_error_at = -1;
  // Whether files can be mapped, as they can on the real platform; the maps made so far.
  bool mappable = false;
  mutable int maps = 0;
  int read_error = 5;  // EIO
  int64_t write_limit = -1;
  int write_error = 28;  // ENOSPC
  int close_error = 0;
  int size_error = 0;         // fails Size of report files
  int data_size_error = 0;    // fails Size of files opened for reading
  int open_report_error = 0;  // fails OpenAppend and Replace of existing files
  // Names match without regard to ASCII case; the keys of files must then be upper case.
  bool fold_case = false;

 private:
  std::string Full(const std::string& path) const;
  std::map<std::string, std::string>::iterator Find(const std::string& path);
};

}  // namespace talvek

#endif  // TALVEK_TESTING_MEMORY_FILE_SYSTEM_H_

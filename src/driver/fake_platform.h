// Test doubles of the platform: an in-memory disk with faults, temporary directories, and a
// platform for running the whole program in-process.
#ifndef TALVEK_DRIVER_FAKE_PLATFORM_H_
#define TALVEK_DRIVER_FAKE_PLATFORM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calendar/clock.h"
#include "calendar/dos_services.h"
#include "driver/console.h"
#include "driver/environment.h"
#include "driver/file_system.h"
#include "driver/platform.h"
#include "driver/program_exit.h"

namespace talvek {

// Runs the action; the exit code with which it ended the program, or -1 when it returned.
template <typename Action>
int ExitCodeOf(Action&& action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

// Relative paths are taken from current_directory.
class MemoryFileSystem : public FileSystem {
 public:
  bool IsFile(const std::string& path) override { return files.count(Full(path)) != 0; }
  std::unique_ptr<ReadFile> OpenRead(const std::string& path, int& error) override;
  std::string CurrentDirectory() override { return current_directory; }
  std::unique_ptr<ReportFile> OpenAppend(const std::string& path, int& error) override;
  std::unique_ptr<ReportFile> Create(const std::string& path, int& error) override;

  // The file's bytes under the name that a lookup of path uses.
  std::string& File(const std::string& path) { return files[Full(path)]; }

  std::map<std::string, std::string> files;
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
  int open_report_error = 0;  // fails OpenAppend and Create of existing files
  // Names match without regard to ASCII case; the keys of files must then be upper case.
  bool fold_case = false;

 private:
  std::string Full(const std::string& path) const;
};

// A directory under the system's temporary directory, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// Runs the program in-process: the given parameters, the host disk, a fixed date.
struct InProcessRun {
  explicit InProcessRun(std::vector<std::string> args, CivilDate today = {22, 12, 2026});
  int Run();

  StringConsole console;
  std::unique_ptr<FileSystem> fs;
  FixedClock clock;
  NoDosServices dos;
  MapEnvironment env;
  Platform platform;
};

}  // namespace talvek

#endif  // TALVEK_DRIVER_FAKE_PLATFORM_H_

// Runs the built programs as child processes, with the faults a test asks for. Each system
// starts a child in its own way: run_talvek_posix.cpp, run_talvek_win32.cpp.
#ifndef TALVEK_TESTS_E2E_RUN_TALVEK_H_
#define TALVEK_TESTS_E2E_RUN_TALVEK_H_

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvek {

struct RunResult {
  int exit_code = -1;    // 128 + signal when killed on POSIX
  std::string out;       // standard output
  std::string err;       // standard error
  std::string terminal;  // what reached the pseudo-terminal, with ChildOptions::on_terminal
};

struct ChildOptions {
  std::string cwd;
  std::string stdout_path;                 // empty: captured into RunResult::out
  std::map<std::string, std::string> env;  // besides the test's own; ALLFIX is unset
  // Only where the system has them (kChildLimits); elsewhere the run fails at once.
  // Standard error, and standard output unless it has a path, on one pseudo-terminal that
  // passes the bytes unchanged.
  bool on_terminal = false;
  std::optional<uint64_t> file_size_limit;
  std::optional<uint64_t> address_space_limit;
  bool unprivileged = false;  // as root: run as nobody, so that file permissions hold
  // Killed (SIGKILL, TerminateProcess) after so long unless it has ended by then.
  std::optional<std::chrono::microseconds> kill_after;
};

// Whether a child can be run on a pseudo-terminal, with resource limits and as another user.
extern const bool kChildLimits;
// The system's error number for a path whose directory does not exist.
extern const int kMissingDirectoryError;
// How a line of text that a C program writes on this system ends ("\n" in text mode).
extern const std::string_view kTextLineEnd;
// The system's own text for an error number, as the program's detail lines give it.
std::string SystemErrorText(int error);

RunResult RunTalvek(const std::vector<std::string>& args, const ChildOptions& options = {});
// Another program of the build, run the same way.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options = {});

std::string ReadFileBytes(const std::string& path);

// The existing file made SIZE bytes long without taking the disk space: mingw's resize
// refuses any size beyond the disk's free space, sparse or not.
void ResizeSparse(const std::string& path, uint64_t size);

// The path as the program is given it: absolute, with the system's separators.
std::string NativePath(const std::string& path);

// The expected bytes of a case under cases/, with the build's constants put in for @TAG@,
// @ATTRIBUTION@, @BUILDTIME@ and @BUILDTIME_ISO@ (the JSON report's form of it).
std::string Expected(const std::string& name);

// The parameter that names a report file: a path from "/" is written "-/..." so that it is
// never taken for an option; a path such as C:\REPORTS\X.REP stands as it is.
std::string ReportArg(const std::string& path);

// The text with each "\n" made the console line end of the build's target.
std::string ConsoleLines(std::string_view text);

}  // namespace talvek

#endif  // TALVEK_TESTS_E2E_RUN_TALVEK_H_

// Runs the built program as a child process, with the faults a test asks for.
#ifndef TALVEK_TESTS_E2E_RUN_TALVEK_H_
#define TALVEK_TESTS_E2E_RUN_TALVEK_H_

#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

namespace talvek {

struct RunResult {
  int exit_code = -1;    // 128 + signal when killed
  std::string out;       // standard output
  std::string err;       // standard error
  std::string terminal;  // what reached the pseudo-terminal, with ChildOptions::on_terminal
};

struct ChildOptions {
  std::string cwd;
  std::string stdout_path;  // empty: captured into RunResult::out
  // Standard error, and standard output unless it has a path, on one pseudo-terminal that
  // passes the bytes unchanged.
  bool on_terminal = false;
  std::map<std::string, std::string> env;  // besides the test's own; ALLFIX is unset
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  bool unprivileged = false;  // as root: run as nobody, so that file permissions hold
};

RunResult RunTalvek(const std::vector<std::string>& args, const ChildOptions& options = {});
// Another program of the build, run the same way.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options = {});

std::string ReadFileBytes(const std::string& path);

// The expected bytes of a case under cases/, with the build's constants put in for @TAG@,
// @ATTRIBUTION@ and @BUILDTIME@.
std::string Expected(const std::string& name);

}  // namespace talvek

#endif  // TALVEK_TESTS_E2E_RUN_TALVEK_H_

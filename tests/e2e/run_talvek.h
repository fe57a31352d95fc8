// Runs the built program as a child process, with the faults a test asks for.
#ifndef TALVEK_TESTS_E2E_RUN_TALVEK_H_
#define TALVEK_TESTS_E2E_RUN_TALVEK_H_

#include <sys/resource.h>

#include <string>
#include <vector>

namespace talvek {

struct RunResult {
  int exit_code = -1;  // 128 + signal when killed
  std::string out;     // standard output
};

struct ChildOptions {
  std::string cwd;
  std::string stdout_path;  // empty: captured into RunResult::out
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;
  bool unprivileged = false;  // as root: run as nobody, so that file permissions hold
};

RunResult RunTalvek(const std::vector<std::string>& args, const ChildOptions& options = {});

std::string ReadFileBytes(const std::string& path);

// The expected bytes of a case under cases/, with the build's constants put in for @TAG@,
// @ATTRIBUTION@ and @BUILDTIME@.
std::string Expected(const std::string& name);

}  // namespace talvek

#endif  // TALVEK_TESTS_E2E_RUN_TALVEK_H_

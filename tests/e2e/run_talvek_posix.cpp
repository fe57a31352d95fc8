// The child on POSIX: forked, limited and, as root, made nobody before it runs the program.
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "run_talvek.h"
#include "testing/temp_dir.h"

namespace talvek {

const bool kChildLimits = true;
const int kMissingDirectoryError = ENOENT;
const std::string_view kTextLineEnd = "\n";

std::string SystemErrorText(int error) {
  return std::strerror(error);
}

void ResizeSparse(const std::string& path, uint64_t size) {
  std::filesystem::resize_file(path, size);
}

namespace {

// A pseudo-terminal that passes the program's bytes as they are: no LF made into CR LF.
bool OpenRawTerminal(int& master, int& slave) {
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  termios mode{};
  if (::tcgetattr(slave, &mode) != 0) return false;
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  return ::tcsetattr(slave, TCSANOW, &mode) == 0;
}

// Reads the terminal until the child has closed its side.
std::string ReadTerminal(int master) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // EIO once no process holds the terminal open
    }
  }
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
  TempDir capture;
  ::chmod(capture.path().c_str(), 0777);  // an unprivileged child writes its output here
  const std::string out_path =
      options.stdout_path.empty() ? capture.File("stdout") : options.stdout_path;
  const std::string err_path = capture.File("stderr");
  // An unprivileged run may not reach the build tree: it runs a copy from the temporary folder.
  std::string binary = program;
  std::string cwd = options.cwd;
  if (options.unprivileged) {
    capture.Write("talvek", ReadFileBytes(binary));
    binary = capture.File("talvek");
    ::chmod(binary.c_str(), 0755);
    if (cwd.empty()) cwd = capture.path();
  }
  const rlim_t file_size = options.file_size_limit.value_or(RLIM_INFINITY);
  const rlim_t address_space = options.address_space_limit.value_or(RLIM_INFINITY);
  int master = -1;
  int slave = -1;
  RunResult result;
  if (options.on_terminal && !OpenRawTerminal(master, slave)) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (options.on_terminal) {
      ::close(master);
      ::dup2(slave, STDERR_FILENO);
      if (options.stdout_path.empty()) ::dup2(slave, STDOUT_FILENO);
      ::close(slave);
    } else {
      ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDERR_FILENO);
    }
    if (!options.on_terminal || !options.stdout_path.empty()) {
      ::dup2(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDOUT_FILENO);
    }
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    const rlimit fsize{file_size, file_size};
    const rlimit as{address_space, address_space};
    if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0 || ::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(126);
    if (options.unprivileged && ::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(126);
      }
    }
    ::unsetenv("ALLFIX");
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv = {binary.data()};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  if (options.on_terminal) {
    ::close(slave);
    result.terminal = ReadTerminal(master);
    ::close(master);
  }
  if (options.kill_after && pid > 0) {
    ::usleep(static_cast<useconds_t>(options.kill_after->count()));
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (options.stdout_path.empty() && !options.on_terminal) result.out = ReadFileBytes(out_path);
  if (!options.on_terminal) result.err = ReadFileBytes(err_path);
  return result;
}

}  // namespace talvek

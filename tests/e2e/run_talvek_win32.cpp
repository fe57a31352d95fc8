// The child on Win32: a new process whose standard output and standard error are files.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "run_talvek.h"
#include "testing/temp_dir.h"

namespace talvek {

const bool kChildLimits = false;
const int kMissingDirectoryError = ERROR_PATH_NOT_FOUND;
const std::string_view kTextLineEnd = "\r\n";

std::string SystemErrorText(int error) {
  char text[512];
  DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  while (length > 0 &&
         (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
    --length;
  }
  return std::string(text, length);
}

namespace {

// One parameter as the C runtime's command-line parser reads it back.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are escaped, and so is the quote.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');  // before the closing quote
  return quoted + "\"";
}

// The test's environment without ALLFIX, with the options' variables, as CreateProcess takes
// it: NAME=VALUE strings, each ended by a zero byte, and one more zero at the end.
std::string ChildEnvironment(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> variables;
  char* block = ::GetEnvironmentStringsA();
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const char* equals = std::strchr(entry + 1, '=');  // "=C:=C:\..." names start with "="
    if (equals == nullptr) continue;
    variables[std::string(entry, equals)] = equals + 1;
  }
  ::FreeEnvironmentStringsA(block);
  variables.erase("ALLFIX");
  for (const auto& [name, value] : env) variables[name] = value;
  std::string text;
  for (const auto& [name, value] : variables) text += name + "=" + value + '\0';
  return text + '\0';
}

HANDLE CreateInheritable(const std::string& path) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Failure(const char* what) {
  return std::string(what) + " failed: " + std::to_string(::GetLastError());
}

// A child inherits every inheritable handle of the test: tests that start runs side by side
// make and hand on their children's handles one at a time, so that no child holds another's.
std::mutex starting;

}  // namespace

void ResizeSparse(const std::string& path, uint64_t size) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error(Failure("CreateFile"));
  // Where the file system has no sparse files the size is set all the same, with its space.
  DWORD returned = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool sized = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  const std::string failure = sized ? std::string() : Failure("SetEndOfFile");  // before the close
  ::CloseHandle(file);
  if (!sized) throw std::runtime_error(failure);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
  RunResult result;
  if (options.on_terminal || options.file_size_limit || options.address_space_limit ||
      options.unprivileged) {
    result.err = "RunProgram: no terminal, limits or other user for a child on Win32";
    return result;
  }
  TempDir capture;
  const std::string out_path =
      options.stdout_path.empty() ? capture.File("stdout") : options.stdout_path;
  const std::string err_path = capture.File("stderr");
  const std::string binary = NativePath(program);
  std::string command = Quote(binary);
  for (const std::string& arg : args) command += " " + Quote(arg);
  std::string environment = ChildEnvironment(options.env);
  PROCESS_INFORMATION process{};
  {
    const std::lock_guard<std::mutex> lock(starting);
    const HANDLE out = CreateInheritable(out_path);
    const HANDLE err = CreateInheritable(err_path);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    // wine now and then fails to start a process on a loaded machine (ERROR_INTERNAL_ERROR);
    // that says nothing about the program, so the start is tried again.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                ::CreateProcessA(
                    binary.c_str(), command.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                    options.cwd.empty() ? nullptr : options.cwd.c_str(), &startup, &process);
      if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    if (!started) result.err = Failure("CreateProcess");
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
    if (!started) return result;
  }
  if (options.kill_after &&
      ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.kill_after->count() /
                                                                 1000)) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, 137);
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (::GetExitCodeProcess(process.hProcess, &code)) result.exit_code = static_cast<int>(code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (options.stdout_path.empty()) result.out = ReadFileBytes(out_path);
  result.err = ReadFileBytes(err_path);
  return result;
}

}  // namespace talvek

// The one way the program ends early: a message line, then an exit code.
#ifndef TALVEK_BASE_PROGRAM_EXIT_H_
#define TALVEK_BASE_PROGRAM_EXIT_H_

#include <string>
#include <string_view>

#include "base/console.h"

namespace talvek {

enum ExitCode : int {
  kExitOk = 0,
  kExitNoMemory = 1,
  kExitIoError = 2,
  kExitUnknownFormat = 3,
  kExitBadInput = 4,
};

// Thrown to end the run; the main routine turns it into the process exit code.
struct ProgramExit {
  int code;
};

// The file an error is about, named as the program tried to open it, and the reason (the
// system's text for its error code).
struct ErrorDetail {
  std::string_view file;
  std::string_view reason;
};

[[noreturn]] void EndProgram(int code);
// Writes the line with its line end, then ends the program.
[[noreturn]] void Fatal(Console& console, std::string_view line, int code);
// The same for an error about a file; where the target explains errors, a line such as
// "talvek: /srv/allfix/STATFILE.FIX: Permission denied" follows.
[[noreturn]] void Fatal(Console& console, std::string_view line, const ErrorDetail& detail,
                        int code);
// What that Fatal writes, for a place that can only make system calls when it must end.
std::string FatalText(std::string_view line, const ErrorDetail& detail);

}  // namespace talvek

#endif  // TALVEK_BASE_PROGRAM_EXIT_H_

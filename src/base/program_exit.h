// The one way the program ends early: a message line, then an exit code.
#ifndef TALVEK_BASE_PROGRAM_EXIT_H_
#define TALVEK_BASE_PROGRAM_EXIT_H_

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

[[noreturn]] void EndProgram(int code);
// Writes the line with its line end, then ends the program.
[[noreturn]] void Fatal(Console& console, std::string_view line, int code);

}  // namespace talvek

#endif  // TALVEK_BASE_PROGRAM_EXIT_H_

// The exit code with which an action ended the program.
#ifndef TALVEK_TESTING_EXIT_CODE_H_
#define TALVEK_TESTING_EXIT_CODE_H_

#include "base/program_exit.h"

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

}  // namespace talvek

#endif  // TALVEK_TESTING_EXIT_CODE_H_

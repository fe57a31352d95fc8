#include "base/program_exit.h"

namespace talvek {

void EndProgram(int code) {
  throw ProgramExit{code};
}

void Fatal(Console& console, std::string_view line, int code) {
  console.WriteLine(line);
  EndProgram(code);
}

}  // namespace talvek

// The whole program run in-process on the host disk.
#ifndef TALVEK_TESTING_IN_PROCESS_RUN_H_
#define TALVEK_TESTING_IN_PROCESS_RUN_H_

#include <memory>
#include <string>
#include <vector>

#include "base/dos_services.h"
#include "base/file_system.h"
#include "base/platform.h"
#include "testing/fixed_clock.h"
#include "testing/map_environment.h"
#include "testing/string_console.h"

namespace talvek {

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

#endif  // TALVEK_TESTING_IN_PROCESS_RUN_H_

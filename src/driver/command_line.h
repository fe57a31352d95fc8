// Run options from the command line, the environment and the defaults.
#ifndef TALVEK_DRIVER_COMMAND_LINE_H_
#define TALVEK_DRIVER_COMMAND_LINE_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/console.h"
#include "base/environment.h"
#include "base/file_system.h"
#include "calendar/day_number.h"

namespace talvek {

struct RunOptions {
  DayNumber start = kNoDate;  // kNoDate: not given
  DayNumber stop = kNoDate;
  std::optional<std::string> search_path;
  std::optional<std::string> output_name;
  bool overwrite = false;
};

struct CommandLineContext {
  const std::vector<std::string>& args;  // without the program name
  const Environment& env;
  FileSystem& fs;
  const Clock& clock;
  Console& console;
  std::function<void()> usage;
};

// Sets the options and checks that the data files can be found; otherwise ends the program.
void ParseCommandLine(const CommandLineContext& context, RunOptions& options);

// Looks for the name in the current directory, then along the ';'-separated list.
bool FindDataFile(FileSystem& fs, const std::string& search_path, const std::string& name);

// "Con" in any letter case: the report goes to the console.
bool IsConsoleName(const std::string& name);

}  // namespace talvek

#endif  // TALVEK_DRIVER_COMMAND_LINE_H_

// Run options from the command line, the environment and the defaults.
#ifndef TALVEK_DRIVER_COMMAND_LINE_H_
#define TALVEK_DRIVER_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/console.h"
#include "base/environment.h"
#include "base/file_system.h"
#include "calendar/day_number.h"
#include "driver/post_options.h"
#include "report/report_choices.h"

namespace talvek {

struct RunOptions {
  DayNumber start = kNoDate;  // kNoDate: not given
  DayNumber stop = kNoDate;
  std::optional<std::string> search_path;
  std::optional<std::string> output_name;
  bool overwrite = false;
  bool json = false;  // the report as JSON
  Verbosity verbosity = Verbosity::kNormal;
  // The interval as typed after D, the last one given; none when the default is taken.
  std::optional<std::string> interval_text;
  PostOptions post;       // the report posted into an echo, where the target can
  ReportChoices choices;  // sections, order, top, units
};

// What ends the run before any data file is looked for.
enum class ParameterStop {
  kNone,     // every parameter was read
  kUsage,    // "?" where the help is the usage text
  kHelp,     // the help
  kVersion,  // "--version"
  kError,    // a command-line error: a bad interval, an unknown option, a missing value, a
             // second report name
};

struct ParameterResult {
  ParameterStop stop = ParameterStop::kNone;
  std::string param;    // the parameter that ended the reading, as typed
  std::string message;  // for kError, the error line
};

// Reads the parameters in order into the options, up to the first one that ends the run.
// Asks the file system only whether directories exist.
ParameterResult ReadParameters(const std::vector<std::string>& args, const Clock& clock,
                               FileSystem& fs, RunOptions& options);

// Fills in what the parameters left open and checks that the data files can be found;
// otherwise ends the program.
void CompleteOptions(const Environment& env, FileSystem& fs, Console& console, RunOptions& options);

// Looks for the name in the current directory, then along the ';'-separated list.
bool FindDataFile(FileSystem& fs, const std::string& search_path, const std::string& name);

// "Con" in any letter case, and "-" where options need their prefix: the report goes to the
// console.
bool IsConsoleName(const std::string& name);

}  // namespace talvek

#endif  // TALVEK_DRIVER_COMMAND_LINE_H_

// Any parameters and ALLFIX value, with the traits of any target; then the date pictures on
// the same text.
#include <cstdlib>

#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/date_picture.h"
#include "driver/stat_app.h"
#include "fuzz_input.h"
#include "testing/fixed_clock.h"
#include "testing/map_environment.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

using namespace talvek;

// Takes four bytes for the target, day, month and year, then text split at NULs: the ALLFIX value
// first, the parameters after it. The parameters go through the command line parser, then each
// serves the date functions as both picture and value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const ScopedTraits traits(AllTargets()[input.Byte() % AllTargets().size()]);
  // Modulo 28 gives a day that exists in every month; the years run from 1980 to 2079.
  const FixedClock clock({static_cast<int>(1 + input.Byte() % 28),
                          static_cast<int>(1 + input.Byte() % 12),
                          static_cast<int>(1980 + input.Byte() % 100)});
  MapEnvironment env;
  std::vector<std::string> args = SplitAtNul(input.Rest());
  // SplitAtNul gives one empty piece even for empty text, so front() is valid here.
  env.vars["ALLFIX"] = args.front();
  args.erase(args.begin());

  MemoryFileSystem fs;
  for (const char* name : {"fareas.fix", "statfile.fix", "statfile.idx"}) {
    fs.files[std::string("/work/") + name] = "";
  }
  StringConsole console;
  NoDosServices dos;
  Platform platform{args, console, fs, clock, dos, env};
  StatApp app(platform);
  try {
    app.ParseCommandLine();
    const RunOptions& options = app.Options;
    if (!options.search_path || !options.output_name) std::abort();
    if (options.start == kNoDate || options.stop == kNoDate) std::abort();
  } catch (const ProgramExit& exit) {
    if (exit.code != kExitOk && exit.code != kExitBadInput) std::abort();
  }

  // Reached after a ProgramExit too, since the handler falls through.
  for (const std::string& text : args) {
    const DayNumber day = ParseDate(text, text);
    if (day < -1 || day > kLastValidDay) std::abort();
    if (FormatDate(text, day).size() > kMaxPictureLength) std::abort();
    const DayNumber again = ParseDate("dd-mm-yyyy", text);
    // Compares days, not texts, as different spellings may stand for one day.
    if (again != kNoDate && ParseDate("dd-mm-yyyy", FormatDate("dd-mm-yyyy", again)) != again) {
      std::abort();
    }
  }
  return 0;
}

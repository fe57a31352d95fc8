// The options of the command line, one row each: how each is written, whether it takes a
// value, which targets have it, and what it does.
#ifndef TALVEK_DRIVER_OPTION_TABLE_H_
#define TALVEK_DRIVER_OPTION_TABLE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/target_traits.h"
#include "driver/command_line.h"

namespace talvek {

// How an option is written.
enum class OptionPrefix {
  // Its letter after "-" or "/", in either case: -DPM, /dpm. Where options need no prefix
  // (the DOS-era programs) the letter alone does too, and only the first letter counts.
  kLetter,
  // The same, and the letter alone on every target: "?".
  kLetterOrBare,
  // "-" and its letter, in the case shown: -q.
  kDash,
  // "--" and its name: --json.
  kDoubleDash,
};

enum class OptionValue {
  kNone,    // nothing may follow it (but on the DOS-era programs, which ignore the rest)
  kJoined,  // its value follows the letter: -P/srv/allfix
  kNext,    // --name=VALUE, or VALUE as the next parameter
};

// One option's use on the command line.
struct OptionUse {
  std::string_view param;   // as typed
  std::string value;        // what follows the option, as typed
  std::string upper_value;  // the same upper-cased, as options read their keywords
  const Clock& clock;
};

struct OptionSpec {
  OptionPrefix prefix;
  std::string_view name;  // the letter in upper case, or the name after "-" or "--"
  OptionValue value;
  // The trait that gives a target the option; null: every target has it.
  bool TargetTraits::*needs;
  // Sets what the option sets; what ends the run, if it does.
  ParameterResult (*apply)(const OptionUse& use, RunOptions& options);
};

std::span<const OptionSpec> OptionTable();

// The option that the parameter is, with what follows it; none when it is no option of the
// target's. A value that the next parameter gives is the caller's to take.
struct OptionMatch {
  const OptionSpec* row;
  std::string value;  // as typed
  bool has_value;     // for OptionValue::kNext: given with "="
};
std::optional<OptionMatch> MatchOption(const std::string& param);

// Whether the command line is today's: strict options, a hint for errors, today's dates.
bool TodaysCommandLine();

}  // namespace talvek

#endif  // TALVEK_DRIVER_OPTION_TABLE_H_

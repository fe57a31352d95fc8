#include "driver/option_table.h"

#include "calendar/interval.h"
#include "calendar/text_utils.h"
#include "driver/post_options.h"

namespace talvek {
namespace {

ParameterResult Continue() {
  return {};
}

ParameterResult Stop(ParameterStop stop, std::string_view param) {
  return {stop, std::string(param), {}};
}

ParameterResult Error(std::string_view param, std::string message) {
  return {ParameterStop::kError, std::string(param), std::move(message)};
}

// The help, or the usage text where the target's help is that.
ParameterResult Help(const OptionUse& use, RunOptions&) {
  const bool usage = Traits().help_style == HelpStyle::kUsage;
  return Stop(usage ? ParameterStop::kUsage : ParameterStop::kHelp, use.param);
}

ParameterResult Version(const OptionUse& use, RunOptions&) {
  return Stop(ParameterStop::kVersion, use.param);
}

ParameterResult Interval(const OptionUse& use, RunOptions& options) {
  const IntervalForms forms = TodaysCommandLine() ? IntervalForms::kToday : IntervalForms::kDosEra;
  const std::optional<talvek::Interval> interval = ParseInterval(use.upper_value, use.clock, forms);
  if (!interval) return Error(use.param, "Error date interval: " + std::string(use.param));
  options.start = interval->start;
  options.stop = interval->stop;
  options.interval_text = use.value;
  return Continue();
}

ParameterResult Directory(const OptionUse& use, RunOptions& options) {
  // Where the target keeps paths in their letter case, the value is used as typed.
  const std::string& value = Traits().upcase_paths ? use.upper_value : use.value;
  // The DOS-era programs take an empty one for "not given"; today a blank after -P is a typo.
  if (value.empty() && TodaysCommandLine()) {
    return Error(use.param, "Missing directory after " + std::string(use.param));
  }
  options.search_path.reset();
  if (!value.empty()) options.search_path = AddBackslash(value);
  return Continue();
}

ParameterResult Overwrite(const OptionUse&, RunOptions& options) {
  options.overwrite = true;
  return Continue();
}

ParameterResult Json(const OptionUse&, RunOptions& options) {
  options.json = true;
  return Continue();
}

ParameterResult Links(const OptionUse&, RunOptions& options) {
  options.choices.links = true;
  return Continue();
}

// A value that is none of the option's: the error names the option, the value and the choices.
ParameterResult BadValue(const OptionUse& use, std::string_view choices) {
  const std::string_view option = use.param.substr(0, use.param.find('='));
  return Error(use.param, "Invalid value for " + std::string(option) + ": " + use.value + " (" +
                              std::string(choices) + ")");
}

ParameterResult Sections(const OptionUse& use, RunOptions& options) {
  const std::optional<SectionSet> sections = ParseSections(use.value);
  if (!sections) return BadValue(use, "areas, unknown, idle, systems, links, comma-separated");
  options.choices.sections = *sections;
  return Continue();
}

ParameterResult Sort(const OptionUse& use, RunOptions& options) {
  const std::optional<SortKey> key = ParseSortKey(use.value);
  if (!key) return BadValue(use, "name, traffic, import, export or count");
  options.choices.sort = *key;
  return Continue();
}

ParameterResult Top(const OptionUse& use, RunOptions& options) {
  const std::optional<int64_t> top = ParseTop(use.value);
  if (!top) return BadValue(use, "a number of rows from 1 on");
  options.choices.top = *top;
  return Continue();
}

ParameterResult Units(const OptionUse& use, RunOptions& options) {
  const std::optional<SizeUnits> units = ParseUnits(use.value);
  if (!units) return BadValue(use, "k or auto");
  options.choices.units = *units;
  return Continue();
}

ParameterResult Quiet(const OptionUse&, RunOptions& options) {
  options.verbosity = Verbosity::kQuiet;
  return Continue();
}

ParameterResult Verbose(const OptionUse&, RunOptions& options) {
  options.verbosity = Verbosity::kVerbose;
  return Continue();
}

using P = OptionPrefix;
using V = OptionValue;
constexpr bool TargetTraits::*kEveryTarget = nullptr;
constexpr bool TargetTraits::*kToday = &TargetTraits::options_need_prefix;
// The report's own choices come with the JSON report: where --json is a report name, so are
// they.
constexpr bool TargetTraits::*kReportChoices = &TargetTraits::json_report;

constexpr bool TargetTraits::*kPost = &TargetTraits::post_packets;

// A new option is one row, and its action above or in a unit of its own.
// clang-format off
constexpr OptionSpec kOptions[] = {
    {P::kLetter,       "D",       V::kJoined, kEveryTarget,              Interval},
    {P::kLetter,       "P",       V::kJoined, kEveryTarget,              Directory},
    {P::kLetter,       "O",       V::kNone,   kEveryTarget,              Overwrite},
    {P::kLetterOrBare, "?",       V::kNone,   kEveryTarget,              Help},
    {P::kDoubleDash,   "help",    V::kNone,   kEveryTarget,              Help},
    {P::kDash,         "h",       V::kNone,   kToday,                    Help},
    {P::kDoubleDash,   "version", V::kNone,   kEveryTarget,              Version},
    {P::kDoubleDash,   "json",    V::kNone,   &TargetTraits::json_report, Json},
    {P::kDash,         "q",       V::kNone,   kToday,                    Quiet},
    {P::kDoubleDash,   "quiet",   V::kNone,   kToday,                    Quiet},
    {P::kDash,         "v",       V::kNone,   kToday,                    Verbose},
    {P::kDoubleDash,   "verbose", V::kNone,   kToday,                    Verbose},
    {P::kDoubleDash,   "links",   V::kNone,   kReportChoices,            Links},
    {P::kDoubleDash,   "sections", V::kNext,  kReportChoices,            Sections},
    {P::kDoubleDash,   "sort",    V::kNext,   kReportChoices,            Sort},
    {P::kDoubleDash,   "top",     V::kNext,   kReportChoices,            Top},
    {P::kDoubleDash,   "units",   V::kNext,   kReportChoices,            Units},
    {P::kDoubleDash,   "post-dir",     V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "post-area",    V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "from",         V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "post-to",      V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "from-name",    V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "to-name",      V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "subject",      V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "origin",       V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "password",     V::kNext, kPost,              SetPostOption},
    {P::kDoubleDash,   "message-size", V::kNext, kPost,              SetPostOption},
};
// clang-format on

bool Available(const OptionSpec& row) {
  return row.needs == nullptr || Traits().*row.needs;
}

bool HasOptionPrefix(std::string_view param) {
  return !param.empty() && (param[0] == '-' || param[0] == '/');
}

// "--name", "--name=VALUE" for an option with a value, or "-x".
std::optional<OptionMatch> MatchWord(const std::string& param) {
  for (const OptionSpec& row : kOptions) {
    if (!Available(row)) continue;
    if (row.prefix == P::kDash && param.size() == 2 && param[0] == '-' &&
        param.substr(1) == row.name) {
      return OptionMatch{&row, {}, false};
    }
    if (row.prefix != P::kDoubleDash || param.compare(0, 2, "--") != 0) continue;
    const std::string_view word = std::string_view(param).substr(2);
    if (word == row.name) return OptionMatch{&row, {}, false};
    if (row.value == V::kNext && word.size() > row.name.size() &&
        word.substr(0, row.name.size()) == row.name && word[row.name.size()] == '=') {
      return OptionMatch{&row, std::string(word.substr(row.name.size() + 1)), true};
    }
  }
  return std::nullopt;
}

// An option by its letter after the prefix, upper-cased.
std::optional<OptionMatch> MatchLetter(const std::string& param) {
  const bool prefixed = HasOptionPrefix(param);
  const std::string typed = prefixed ? param.substr(1) : param;
  if (typed.empty()) return std::nullopt;
  const char letter = UpCaseChar(typed[0]);
  for (const OptionSpec& row : kOptions) {
    if (row.prefix != P::kLetter && row.prefix != P::kLetterOrBare) continue;
    if (!Available(row) || row.name[0] != letter) continue;
    if (TodaysCommandLine()) {
      if (!prefixed && !(row.prefix == P::kLetterOrBare && typed.size() == 1)) continue;
      if (row.value == V::kNone && typed.size() > 1) return std::nullopt;
    }
    return OptionMatch{&row, typed.substr(1), row.value == V::kJoined};
  }
  return std::nullopt;
}

}  // namespace

bool TodaysCommandLine() {
  return Traits().options_need_prefix;
}

std::span<const OptionSpec> OptionTable() {
  return kOptions;
}

std::optional<OptionMatch> MatchOption(const std::string& param) {
  if (std::optional<OptionMatch> word = MatchWord(param)) return word;
  return MatchLetter(param);
}

}  // namespace talvek

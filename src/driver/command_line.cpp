#include "driver/command_line.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "allfix/file_layout.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/date_picture.h"
#include "calendar/relative_period.h"
#include "calendar/text_utils.h"

namespace talvek {
namespace {

// Where paths start at "/", a parameter "/dir/..." whose first directory exists names the
// report file: /var/log/fido/talvek.rep, /opt/fido/monthly.rep, /dev/null. Options such as
// /Dcw, /P/srv/allfix/ or /D01/12/26,21/12/26 begin with a letter that names no directory.
bool IsRootedReportPath(FileSystem& fs, const std::string& param) {
  if (!Traits().rooted_report_paths || param.size() < 2 || param[0] != '/') return false;
  const size_t second = param.find('/', 1);
  if (second == std::string::npos) return false;
  return fs.IsDirectory(second == 1 ? "/" : param.substr(0, second));
}

// Start and stop of an explicit interval in one of its two shapes; false when it is no interval.
bool ParseExplicitInterval(std::string_view r, DayNumber& start, DayNumber& stop) {
  std::string_view picture;
  if (r.size() == 17 && r[8] == ',') {
    picture = "dd-mm-yy";
  } else if (r.size() == 21 && r[10] == ',') {
    picture = "dd-mm-yyyy";
  } else {
    return false;
  }
  start = ParseDate(picture, r.substr(0, picture.size()));
  stop = ParseDate(picture, r.substr(picture.size() + 1));
  return start != kNoDate && stop != kNoDate;
}

bool SelectInterval(std::string_view r, const Clock& clock, RunOptions& options) {
  if (r == "ALL") {
    options.start = DateToDayNumber(1, 1, 1980);
    options.stop = DateToDayNumber(31, 12, 2079);
  } else if (r == "CW") {
    options.start = CurrentWeekStart(clock);
    options.stop = options.start + 6;
  } else if (r == "PW") {
    options.start = CurrentWeekStart(clock) - 7;
    options.stop = options.start + 6;
  } else if (r == "CM") {
    options.start = CurrentMonthStart(clock);
    options.stop = CurrentMonthEnd(clock);
  } else if (r == "PM") {
    options.start = PreviousMonthStart(clock);
    options.stop = PreviousMonthEnd(clock);
  } else if (r == "CY") {
    options.start = CurrentYearStart(clock);
    options.stop = CurrentYearEnd(clock);
  } else if (r == "PY") {
    options.start = PreviousYearStart(clock);
    options.stop = PreviousYearEnd(clock);
  } else {
    return ParseExplicitInterval(r, options.start, options.stop);
  }
  return true;
}

// Where the target keeps paths in their letter case, the value is used as typed.
std::string PathValue(const std::string& typed, const std::string& upper) {
  return Traits().upcase_paths ? upper : typed;
}

void ApplyDefaults(const Environment& env, FileSystem& fs, RunOptions& options) {
  if (options.start == kNoDate) options.start = DateToDayNumber(1, 1, 1980);
  if (options.stop == kNoDate) options.stop = DateToDayNumber(31, 12, 2079);
  if (!options.search_path) {
    std::string dir = env.Get("ALLFIX");
    if (dir.empty()) dir = fs.CurrentDirectory();
    options.search_path = AddBackslash(dir);
  }
  if (!options.output_name) options.output_name = "Con";
}

void CheckDataFiles(FileSystem& fs, Console& console, const std::string& search_path) {
  // The messages name the files as scripts expect them, the first one misspelt.
  static constexpr std::array<std::string_view, kDataFiles.size()> kMissing = {
      "File fares.fix not found.", "File statfile.fix not found.", "File statfile.idx not found."};
  for (size_t i = 0; i < kDataFiles.size(); ++i) {
    const std::string name(kDataFiles[i].searched_as);
    if (!FindDataFile(fs, search_path, name)) {
      // Named where it would be opened, so that the directory searched shows, with the
      // system's reason: a path too long for it is no missing file.
      int error = ENOENT;
      fs.OpenRead(search_path + name, error);
      Fatal(console, kMissing[i], {search_path + name, fs.ErrorText(error)}, kExitBadInput);
    }
  }
}

// Whether the parameter starts with an option's "-" or "/".
bool HasOptionPrefix(const std::string& param) {
  return !param.empty() && (param[0] == '-' || param[0] == '/');
}

// Where options need their prefix, what names the report: a parameter without "-" or "/"
// (but "?"), "-" for the console, and "-/..." for a path that starts at "/".
std::optional<std::string> ReportName(const std::string& param) {
  if (param == "-") return param;
  if (param.size() > 1 && param[0] == '-' && param[1] == '/') return param.substr(1);
  if (!HasOptionPrefix(param) && param != "?") return param;
  return std::nullopt;
}

// The parameter as the DOS programs read it: an option by its first letter after an optional
// "-" or "/", anything else the report name. What ends the run, if it does.
ParameterStop ReadOption(const std::string& param, const Clock& clock, RunOptions& options) {
  std::string typed = param;
  if (HasOptionPrefix(typed)) typed.erase(0, 1);
  const std::string s = UpCaseString(typed);
  const char option = s.empty() ? '\0' : s[0];
  switch (option) {
    case '?':
      return ParameterStop::kUsage;
    case 'D':
      if (!SelectInterval(std::string_view(s).substr(1), clock, options)) {
        return ParameterStop::kBadInterval;
      }
      options.interval_text = typed.substr(1);
      return ParameterStop::kNone;
    case 'P': {
      const std::string value = PathValue(typed, s).substr(1);
      options.search_path.reset();
      if (!value.empty()) options.search_path = AddBackslash(value);
      return ParameterStop::kNone;
    }
    case 'O':
      options.overwrite = true;
      return ParameterStop::kNone;
    default:
      if (Traits().options_need_prefix) return ParameterStop::kUnknownOption;
      options.output_name.reset();
      if (!s.empty()) options.output_name = PathValue(typed, s);
      return ParameterStop::kNone;
  }
}

}  // namespace

bool IsConsoleName(const std::string& name) {
  if (name == "-") return Traits().options_need_prefix;
  return name.size() == 3 && UpCaseChar(name[0]) == 'C' && UpCaseChar(name[1]) == 'O' &&
         UpCaseChar(name[2]) == 'N';
}

bool FindDataFile(FileSystem& fs, const std::string& search_path, const std::string& name) {
  if (fs.IsFile(name)) return true;
  size_t begin = 0;
  while (begin <= search_path.size()) {
    size_t end = search_path.find(';', begin);
    if (end == std::string::npos) end = search_path.size();
    std::string candidate = search_path.substr(begin, end - begin);
    if (candidate.empty() || !IsPathDelimiter(candidate.back())) {
      candidate += Traits().path_separator;
    }
    candidate += name;
    if (fs.IsFile(candidate)) return true;
    begin = end + 1;
  }
  return false;
}

ParameterResult ReadParameters(const std::vector<std::string>& args, const Clock& clock,
                               FileSystem& fs, RunOptions& options) {
  const bool need_prefix = Traits().options_need_prefix;
  for (const std::string& param : args) {
    if (param == "--help" || (need_prefix && param == "-h")) {
      const bool usage = Traits().help_style == HelpStyle::kUsage;
      return {usage ? ParameterStop::kUsage : ParameterStop::kHelp, param};
    }
    if (param == "--version") return {ParameterStop::kVersion, param};
    if (Traits().json_report && param == "--json") {
      options.json = true;
      continue;
    }
    if (IsRootedReportPath(fs, param)) {
      options.output_name = param;
      continue;
    }
    if (need_prefix) {
      if (const std::optional<std::string> name = ReportName(param)) {
        options.output_name = PathValue(*name, UpCaseString(*name));
        continue;
      }
    }
    const ParameterStop stop = ReadOption(param, clock, options);
    if (stop != ParameterStop::kNone) return {stop, param};
  }
  return {};
}

void CompleteOptions(const Environment& env, FileSystem& fs, Console& console,
                     RunOptions& options) {
  ApplyDefaults(env, fs, options);
  CheckDataFiles(fs, console, *options.search_path);
}

}  // namespace talvek

#include "driver/command_line.h"

#include <array>
#include <string_view>

#include "allfix/file_layout.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/date_picture.h"
#include "calendar/relative_period.h"
#include "calendar/text_utils.h"

namespace talvek {
namespace {

// An absolute POSIX path given as the output name, such as /var/log/talvek.rep. Options such as
// /Dcw, /O or /P/srv/allfix/ begin with their letter.
bool IsAbsoluteOutputPath(std::string_view param) {
  if (Traits().path_separator != '/' || param.size() < 2 || param[0] != '/') return false;
  const char second = UpCaseChar(param[1]);
  if (second == '?' || second == 'D' || second == 'P' || second == 'O') return false;
  return param.find('/', 1) != std::string_view::npos;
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

void ApplyDefaults(const CommandLineContext& context, RunOptions& options) {
  if (options.start == kNoDate) options.start = DateToDayNumber(1, 1, 1980);
  if (options.stop == kNoDate) options.stop = DateToDayNumber(31, 12, 2079);
  if (!options.search_path) {
    std::string dir = context.env.Get("ALLFIX");
    if (dir.empty()) dir = context.fs.CurrentDirectory();
    options.search_path = AddBackslash(dir);
  }
  if (!options.output_name) options.output_name = "Con";
}

void CheckDataFiles(const CommandLineContext& context, const std::string& search_path) {
  // The messages name the files as scripts expect them, the first one misspelt.
  static constexpr std::array<std::string_view, kDataFiles.size()> kMissing = {
      "File fares.fix not found.", "File statfile.fix not found.", "File statfile.idx not found."};
  for (size_t i = 0; i < kDataFiles.size(); ++i) {
    if (!FindDataFile(context.fs, search_path, std::string(kDataFiles[i].searched_as))) {
      Fatal(context.console, kMissing[i], kExitBadInput);
    }
  }
}

}  // namespace

bool IsConsoleName(const std::string& name) {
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

void ParseCommandLine(const CommandLineContext& context, RunOptions& options) {
  for (const std::string& param : context.args) {
    if (param == "--help") {
      context.usage();
      EndProgram(kExitOk);
    }
    if (param == "--version") EndProgram(kExitOk);  // the banner is already out
    if (IsAbsoluteOutputPath(param)) {
      options.output_name = param;
      continue;
    }
    std::string typed = param;
    if (!typed.empty() && (typed[0] == '-' || typed[0] == '/')) typed.erase(0, 1);
    const std::string s = UpCaseString(typed);
    const char option = s.empty() ? '\0' : s[0];
    switch (option) {
      case '?':
        context.usage();
        EndProgram(kExitOk);
      case 'D':
        if (!SelectInterval(std::string_view(s).substr(1), context.clock, options)) {
          context.usage();
          Fatal(context.console, "Error date interval: " + param, kExitBadInput);
        }
        break;
      case 'P': {
        const std::string value = PathValue(typed, s).substr(1);
        options.search_path.reset();
        if (!value.empty()) options.search_path = AddBackslash(value);
        break;
      }
      case 'O':
        options.overwrite = true;
        break;
      default:
        options.output_name.reset();
        if (!s.empty()) options.output_name = PathValue(typed, s);
        break;
    }
  }
  ApplyDefaults(context, options);
  CheckDataFiles(context, *options.search_path);
}

}  // namespace talvek

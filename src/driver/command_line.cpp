#include "driver/command_line.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "allfix/file_layout.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/text_utils.h"
#include "driver/option_table.h"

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

// On today's command line, what names the report: a parameter without "-" or "/" (but "?"),
// "-" for the console, and "-/..." for a path that starts at "/".
std::optional<std::string> ReportName(const std::string& param) {
  if (param == "-") return param;
  if (param.size() > 1 && param[0] == '-' && param[1] == '/') return param.substr(1);
  if (!HasOptionPrefix(param) && param != "?") return param;
  return std::nullopt;
}

// The DOS-era programs take any parameter that is no option for the report name, upper-cased
// and without its "-" or "/"; the last one counts, and an empty one means the console.
void SetDosReportName(const std::string& param, RunOptions& options) {
  const std::string typed = HasOptionPrefix(param) ? param.substr(1) : param;
  options.output_name.reset();
  if (!typed.empty()) options.output_name = Traits().upcase_paths ? UpCaseString(typed) : typed;
}

// Today a report is named once: a second name is a typo, or a path split at a blank.
ParameterResult SetReportName(const std::string& param, const std::string& name,
                              RunOptions& options) {
  if (options.output_name) {
    return {ParameterStop::kError, param, "More than one report file: " + param};
  }
  options.output_name = name;
  return {};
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
  const bool today = TodaysCommandLine();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& param = args[i];
    std::optional<std::string> name;
    if (IsRootedReportPath(fs, param)) {
      name = param;
    } else if (today) {
      name = ReportName(param);
    }
    if (name) {
      const ParameterResult result = SetReportName(param, *name, options);
      if (result.stop != ParameterStop::kNone) return result;
      continue;
    }
    std::optional<OptionMatch> match = MatchOption(param);
    if (!match) {
      if (today) return {ParameterStop::kError, param, "Unknown option: " + param};
      SetDosReportName(param, options);
      continue;
    }
    if (match->row->value == OptionValue::kNext && !match->has_value) {
      if (i + 1 == args.size()) {
        return {ParameterStop::kError, param, "Missing value after " + param};
      }
      match->value = args[++i];
    }
    const OptionUse use{param, match->value, UpCaseString(match->value), clock};
    const ParameterResult result = match->row->apply(use, options);
    if (result.stop != ParameterStop::kNone) return result;
  }
  return {};
}

void CompleteOptions(const Environment& env, FileSystem& fs, Console& console,
                     RunOptions& options) {
  ApplyDefaults(env, fs, options);
  CheckDataFiles(fs, console, *options.search_path);
}

}  // namespace talvek

// talvek-mkdata: writes ALLFIX data files, for trying TALVEK without an ALLFIX installation.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "allfix_writer.h"
#include "base/platform.h"
#include "base/version.h"

namespace {

constexpr const char* kHelp =
    "usage: talvek-mkdata DIR [options]\n"
    "       talvek-mkdata --help | --version\n"
    "Writes FAREAS.FIX, STATFILE.FIX and STATFILE.IDX into DIR (created if missing).\n"
    "\n"
    "  --force           replace the ALLFIX data files that DIR already holds\n"
    "\n"
    "Generated data (the default):\n"
    "  --seed N          random seed (1)\n"
    "  --areas N         file echoes in FAREAS.FIX, 1 to 100000 (50)\n"
    "  --systems N       systems, 4 to 1000000 (40)\n"
    "  --entries N       history entries (1000)\n"
    "  --from DATE       first day of the history, dd-mm-yyyy (01-01-1995)\n"
    "  --to DATE         last day of the history, dd-mm-yyyy (31-12-1999)\n"
    "                    (days from 01-01-1980 to 31-12-2107)\n"
    "  --shape hub|random|random-dates  hub: fixed subscribers per area, three uplinks (hub);\n"
    "                    random-dates: random, the days in random order\n"
    "  --format 430|431|431os2  FAREAS.FIX record size 2464, 2535 or 2539 (431)\n"
    "\n"
    "Explicit records:\n"
    "  --script FILE     read the records from FILE ('-' for standard input):\n"
    "                      format 430|431|431os2|RECORDSIZE\n"
    "                      area NAME            (NAME '-' writes an empty name)\n"
    "                      entry AREA WHEN FILE BYTES ORIGIN [DEST...]\n"
    "                    WHEN is dd-mm-yyyy, dd-mm-yyyy@hh:mm:ss or a packed 0x value;\n"
    "                    addresses are zone:net/node or zone:net/node.point;\n"
    "                    lines starting with # are comments.\n"
    "\n"
    "Exit status: 0 written; 1 the files could not be written; 2 nothing was written (a bad\n"
    "command line or script, or ALLFIX data files in DIR without --force).\n";

// Nothing was written: the command line or the script is wrong, or DIR holds data.
constexpr int kExitRefused = 2;
// Writing failed part of the way.
constexpr int kExitFailed = 1;

constexpr const char* kDataFiles[] = {"FAREAS.FIX", "STATFILE.FIX", "STATFILE.IDX"};

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "talvek-mkdata: %s\n", message.c_str());
  return code;
}

bool ParseInt(const std::string& text, long long min, long long max, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && !text.empty() && *end == '\0' && value >= min && value <= max;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
           return lower(x) == lower(y);
         });
}

// The entries of dir that TALVEK would take for its data files: their names in any letter
// case, as it looks them up.
std::vector<std::filesystem::path> DataFilesIn(const std::string& dir) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    for (const char* name : kDataFiles) {
      if (SameIgnoringAsciiCase(entry.path().filename().string(), name)) {
        found.push_back(entry.path());
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

struct Request {
  std::optional<std::string> dir;
  bool force = false;
  allfix_writer::GeneratorOptions options;
  std::optional<std::string> script_file;
};

// Reads the command line into request; an exit code when the run ends here.
std::optional<int> ParseArgs(int argc, char** argv, Request& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("talvek-mkdata %s\n", TALVEK_VERSION);
      return 0;
    }
    if (arg == "--force") {
      request.force = true;
      continue;
    }
    if (arg.empty() || arg[0] != '-') {
      if (request.dir)
        return Fail(kExitRefused, "one directory only: " + *request.dir + ", " + arg);
      request.dir = arg;
      continue;
    }
    static constexpr const char* kWithValue[] = {"--seed",    "--areas",  "--systems",
                                                 "--entries", "--from",   "--to",
                                                 "--shape",   "--format", "--script"};
    if (std::find(std::begin(kWithValue), std::end(kWithValue), arg) == std::end(kWithValue)) {
      return Fail(kExitRefused, "unknown option " + arg + " (see --help)");
    }
    if (i + 1 >= argc) return Fail(kExitRefused, arg + " needs a value (see --help)");
    const std::string value = argv[++i];
    const auto bad = [&](const std::string& expected) {
      return Fail(kExitRefused, arg + " " + value + ": " + expected);
    };
    allfix_writer::GeneratorOptions& options = request.options;
    long long number = 0;
    if (arg == "--seed") {
      if (!ParseInt(value, 0, LLONG_MAX, number)) return bad("not a number of 0 or more");
      options.seed = static_cast<uint64_t>(number);
    } else if (arg == "--areas") {
      if (!ParseInt(value, 1, 100000, number)) return bad("not a number from 1 to 100000");
      options.areas = static_cast<int>(number);
    } else if (arg == "--systems") {
      if (!ParseInt(value, 4, 1000000, number)) return bad("not a number from 4 to 1000000");
      options.systems = static_cast<int>(number);
    } else if (arg == "--entries") {
      if (!ParseInt(value, 0, LLONG_MAX, number)) return bad("not a number of 0 or more");
      options.entries = number;
    } else if (arg == "--from" || arg == "--to") {
      const std::optional<allfix_writer::Date> date = allfix_writer::ParseDate(value);
      if (!date) return bad("not a day dd-mm-yyyy from 01-01-1980 to 31-12-2107");
      (arg == "--from" ? options.from : options.to) = *date;
    } else if (arg == "--shape") {
      if (value != "hub" && value != "random" && value != "random-dates") {
        return bad("hub, random or random-dates");
      }
      options.random_shape = value != "hub";
      options.random_dates = value == "random-dates";
    } else if (arg == "--format") {
      if (value == "430") {
        options.record_size = allfix_writer::kRecord430;
      } else if (value == "431") {
        options.record_size = allfix_writer::kRecord431;
      } else if (value == "431os2") {
        options.record_size = allfix_writer::kRecord431Os2;
      } else {
        return bad("430, 431 or 431os2");
      }
    } else {
      request.script_file = value;
    }
  }
  if (!request.dir) {
    std::fputs(kHelp, stderr);
    return kExitRefused;
  }
  const allfix_writer::Date& from = request.options.from;
  const allfix_writer::Date& to = request.options.to;
  if (std::tie(from.year, from.month, from.day) > std::tie(to.year, to.month, to.day)) {
    return Fail(kExitRefused, "--from is after --to");
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  if (const std::optional<int> code = ParseArgs(argc, argv, request)) return *code;
  const std::string& dir = *request.dir;

  allfix_writer::Script script;
  if (request.script_file) {
    std::ostringstream text;
    if (*request.script_file == "-") {
      text << std::cin.rdbuf();
    } else {
      std::ifstream in(*request.script_file, std::ios::binary);
      if (!in) return Fail(kExitRefused, *request.script_file + ": " + std::strerror(errno));
      text << in.rdbuf();
    }
    std::string error;
    if (!allfix_writer::ParseScript(text.str(), script, error)) {
      return Fail(kExitRefused, *request.script_file + ": " + error);
    }
  }

  const std::vector<std::filesystem::path> existing = DataFilesIn(dir);
  if (!existing.empty() && !request.force) {
    std::string names;
    for (const auto& path : existing) {
      if (!names.empty()) names += ", ";
      names += path.string();
    }
    return Fail(kExitRefused, "not replacing " + names + " (--force replaces them)");
  }
  // Nothing is written through a link that another user may have planted in a shared
  // directory, nor is anything removed there.
  std::vector<std::string> written;
  for (const char* name : kDataFiles)
    written.push_back((std::filesystem::path(dir) / name).string());
  std::vector<std::string> checked = written;
  for (const auto& path : existing) checked.push_back(path.string());
  for (const std::string& path : checked) {
    if (const int error = talvek::RefusedLinkError(path)) {
      return Fail(kExitRefused, path + ": " + talvek::MakeHostFileSystem()->ErrorText(error) +
                                    " (a link of another user in a shared directory)");
    }
  }
  std::error_code made;
  if (!std::filesystem::create_directory(dir, made) && made) {
    return Fail(kExitFailed, dir + ": " + made.message());
  }
  // Names in another letter case would be found before the new files, or beside them.
  for (const auto& path : existing) {
    std::error_code error;
    if (!std::filesystem::remove(path, error)) {
      return Fail(kExitFailed, path.string() + ": " + error.message());
    }
  }
  // Made new here, so that a link put in their place meanwhile is not written through.
  for (const std::string& path : written) {
    if (const int error = talvek::CreateNewFile(path)) {
      return Fail(kExitFailed, path + ": " + talvek::MakeHostFileSystem()->ErrorText(error));
    }
  }
  std::string error;
  const bool ok = !request.script_file
                      ? allfix_writer::GenerateDataDirectory(dir, request.options, error)
                      : allfix_writer::WriteDataDirectory(dir, script.areas, script.record_size,
                                                          script.entries, error);
  return ok ? 0 : Fail(kExitFailed, error);
}

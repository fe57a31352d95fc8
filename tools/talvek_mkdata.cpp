// talvek-mkdata: writes ALLFIX data files, for trying TALVEK without an ALLFIX installation.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "allfix_writer.h"

namespace {

constexpr const char* kHelp =
    "usage: talvek-mkdata DIR [options]\n"
    "Writes FAREAS.FIX, STATFILE.FIX and STATFILE.IDX into DIR (created if missing).\n"
    "\n"
    "Generated data (the default):\n"
    "  --seed N          random seed (1)\n"
    "  --areas N         file echoes in FAREAS.FIX (50)\n"
    "  --systems N       systems, at least 4 (40)\n"
    "  --entries N       history entries (1000)\n"
    "  --from DATE       first day of the history, dd-mm-yyyy (01-01-1995)\n"
    "  --to DATE         last day of the history, dd-mm-yyyy (31-12-1999)\n"
    "  --shape hub|random  hub: fixed subscribers per area, three uplinks (hub)\n"
    "  --format 430|431|431os2  FAREAS.FIX record size 2464, 2535 or 2539 (431)\n"
    "\n"
    "Explicit records:\n"
    "  --script FILE     read the records from FILE ('-' for standard input):\n"
    "                      format 430|431|431os2|RECORDSIZE\n"
    "                      area NAME            (NAME '-' writes an empty name)\n"
    "                      entry AREA WHEN FILE BYTES ORIGIN [DEST...]\n"
    "                    WHEN is dd-mm-yyyy, dd-mm-yyyy@hh:mm:ss or a packed 0x value;\n"
    "                    addresses are zone:net/node or zone:net/node.point;\n"
    "                    lines starting with # are comments.\n";

bool ParseInt(const char* text, long long min, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= min;
}

int Fail(const std::string& what, const std::string& detail = "") {
  std::fprintf(stderr, "talvek-mkdata: %s%s\n", what.c_str(), detail.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  const std::string dir = argv[1];
  allfix_writer::GeneratorOptions options;
  std::string script;
  bool have_script = false;
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return Fail(flag, " needs a value");
    const char* value = argv[++i];
    long long number = 0;
    if (flag == "--seed" && ParseInt(value, 0, number)) {
      options.seed = static_cast<uint64_t>(number);
    } else if (flag == "--areas" && ParseInt(value, 1, number) && number <= 100000) {
      options.areas = static_cast<int>(number);
    } else if (flag == "--systems" && ParseInt(value, 4, number) && number <= 1000000) {
      options.systems = static_cast<int>(number);
    } else if (flag == "--entries" && ParseInt(value, 0, number)) {
      options.entries = number;
    } else if ((flag == "--from" || flag == "--to") && allfix_writer::ParseDate(value)) {
      (flag == "--from" ? options.from : options.to) = *allfix_writer::ParseDate(value);
    } else if (flag == "--shape" &&
               (std::strcmp(value, "hub") == 0 || std::strcmp(value, "random") == 0)) {
      options.random_shape = std::strcmp(value, "random") == 0;
    } else if (flag == "--format" && std::strcmp(value, "430") == 0) {
      options.record_size = allfix_writer::kRecord430;
    } else if (flag == "--format" && std::strcmp(value, "431") == 0) {
      options.record_size = allfix_writer::kRecord431;
    } else if (flag == "--format" && std::strcmp(value, "431os2") == 0) {
      options.record_size = allfix_writer::kRecord431Os2;
    } else if (flag == "--script") {
      std::ostringstream text;
      if (std::strcmp(value, "-") == 0) {
        text << std::cin.rdbuf();
      } else {
        std::ifstream in(value, std::ios::binary);
        if (!in) return Fail(value, std::string(": ") + std::strerror(errno));
        text << in.rdbuf();
      }
      script = text.str();
      have_script = true;
    } else {
      return Fail("bad option " + flag, std::string(" ") + value + " (see --help)");
    }
  }
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    return Fail(dir, std::string(": ") + std::strerror(errno));
  }
  std::string error;
  const bool ok = !have_script ? allfix_writer::GenerateDataDirectory(dir, options, error)
                               : allfix_writer::WriteFromScript(dir, script, error);
  return ok ? 0 : Fail(error);
}

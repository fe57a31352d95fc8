// A whole run on a data directory whose three files come from the input, its report as text or,
// where the target has it, as JSON.
#include <cstdlib>

#include "base/program_exit.h"
#include "base/target_traits.h"
#include "driver/stat_app.h"
#include "fuzz_input.h"
#include "testing/fixed_clock.h"
#include "testing/json_value.h"
#include "testing/map_environment.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

using namespace talvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const ScopedTraits traits(AllTargets()[flags % AllTargets().size()]);
  const uint8_t interval = input.Byte();
  // Paths that every target's letter case and separator lead to the same files.
  const bool posix = Traits().path_separator == '/';
  const std::string dir = posix ? "/d/" : "C:\\D\\";
  const std::string report = posix ? "/OUT/OLD.REP" : "C:\\OUT\\OLD.REP";
  MemoryFileSystem fs;
  fs.fold_case = true;
  fs.File(dir + "FAREAS.FIX") = input.Piece();
  fs.File(dir + "STATFILE.IDX") = input.Piece();
  fs.File(dir + "STATFILE.FIX") = input.Rest();
  if (flags & 0x80) fs.File(report) = "old report\r\n";
  fs.write_limit = (flags & 0x40) ? 300 : -1;

  std::vector<std::string> args = {"-P" + dir};
  static const char* const kIntervals[] = {
      "/DALL", "/D01-01-95,31-12-95", "/D01-01-1980,31-12-1999", "/DCY", "/D14-10-94,31-10-94"};
  args.push_back(kIntervals[(interval & 0x7F) % 5]);
  const bool json = (interval & 0x80) && Traits().json_report;
  if (json) args.push_back("--json");
  // Named so that every target takes it for the report: "-/..." is always a path, and a
  // parameter without a prefix is one where options need theirs.
  const bool bare = !posix && Traits().options_need_prefix;
  if (flags & 0x20) args.push_back(bare ? report : "-" + report);
  if (flags & 0x10) args.push_back("/O");

  StringConsole console;
  const FixedClock clock({22, 12, 2026});
  NoDosServices dos;
  MapEnvironment env;
  Platform platform{args, console, fs, clock, dos, env};
  const int code = RunProgram(platform);
  if (code != kExitOk && code != kExitIoError && code != kExitUnknownFormat) std::abort();
  if (code != kExitOk && (flags & 0x80) && fs.File(report) != "old report\r\n") {
    std::abort();  // a failed run must leave an existing report as it was
  }
  if (code == kExitOk && json && !(flags & 0x20)) {
    // One JSON text on standard output, ended by a line end.
    std::string_view text = console.out();
    if (text.empty() || text.back() != '\n') std::abort();
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string error;
    const std::optional<JsonValue> report = JsonValue::Parse(text, error);
    if (!report || report->kind() != JsonValue::Kind::kObject) std::abort();
  }
  return 0;
}

// STATFILE.FIX of any bytes, with any STATFILE.IDX size and interval. Whenever the history is
// read to its end, the system totals equal the area totals.
#include <cstdlib>

#include "allfix/history_reader.h"
#include "base/program_exit.h"
#include "fuzz_input.h"
#include "report/report_rows.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

using namespace talvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint32_t index_size = input.Word32();
  const DayNumber start = static_cast<DayNumber>(input.Word32() % 200000);
  const DayNumber stop = static_cast<DayNumber>(input.Word32() % 200000);
  MemoryFileSystem fs;
  // The index's size is all that counts; keep huge ones cheap to hold.
  fs.files["/d/statfile.idx"] = std::string(index_size % (1 << 16), '\0');
  fs.files["/d/STATFILE.FIX"] = input.Rest();
  StringConsole console;
  AreaTable areas(4, 8);
  for (const char* name : {"A", "FILES", "NEWFILES"})
    areas.Append(std::make_unique<AreaStat>(name));
  SystemTable systems;
  try {
    DataStream stream(fs, console, "/d/STATFILE.FIX");
    ReadHistory({fs, console, "/d/", start, stop}, stream, areas, systems);
  } catch (const ProgramExit& exit) {
    if (exit.code != kExitIoError) std::abort();
    return 0;
  }
  Figures area_totals;
  Figures system_totals;
  for (size_t i = 0; i < areas.Count(); ++i) area_totals += Figures::Of(areas.At(i));
  for (size_t i = 0; i < systems.Count(); ++i) {
    system_totals += Figures::Of(systems.At(i));
    if (i > 0 && systems.Compare(systems.At(i - 1), systems.At(i)) >= 0) std::abort();
  }
  if (area_totals != system_totals) std::abort();
  return 0;
}

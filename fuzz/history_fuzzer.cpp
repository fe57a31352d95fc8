// STATFILE.FIX of any bytes, with any STATFILE.IDX size and interval. Whenever the history is
// read to its end, the system totals equal the area totals.
#include <cstdlib>

#include "allfix/history_reader.h"
#include "driver/fake_platform.h"
#include "driver/program_exit.h"
#include "fuzz_input.h"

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
    areas.Insert(std::make_unique<AreaStat>(name));
  SystemTable systems;
  try {
    DataStream stream(fs, console, "/d/STATFILE.FIX");
    ReadHistory({fs, console, "/d/", start, stop}, stream, areas, systems);
  } catch (const ProgramExit& exit) {
    if (exit.code != kExitIoError) std::abort();
    return 0;
  }
  int64_t area_totals[4] = {};
  int64_t system_totals[4] = {};
  for (size_t i = 0; i < areas.Count(); ++i) {
    const AreaStat& a = areas.At(i);
    area_totals[0] += a.ImportCount;
    area_totals[1] += a.ImportSize;
    area_totals[2] += a.ExportCount;
    area_totals[3] += a.ExportSize;
  }
  for (size_t i = 0; i < systems.Count(); ++i) {
    const SystemStat& s = systems.At(i);
    system_totals[0] += s.ImportCount;
    system_totals[1] += s.ImportSize;
    system_totals[2] += s.ExportCount;
    system_totals[3] += s.ExportSize;
    if (i > 0 && systems.Compare(systems.At(i - 1), s) >= 0) std::abort();
  }
  for (int k = 0; k < 4; ++k) {
    if (area_totals[k] != system_totals[k]) std::abort();
  }
  return 0;
}

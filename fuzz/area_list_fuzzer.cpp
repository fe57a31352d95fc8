// FAREAS.FIX of any bytes, read with the traits of any target.
#include <cstdlib>

#include "allfix/area_table.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "fuzz_input.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

using namespace talvek;

// Loads an area list from arbitrary bytes under the traits that the first byte picks, modulo the
// number of targets. Loading must give a table whose names hold 1 to kMaxNameLength characters, or
// exit with kExitUnknownFormat.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const ScopedTraits traits(AllTargets()[input.Byte() % AllTargets().size()]);
  MemoryFileSystem fs;
  fs.files["/d/FAREAS.FIX"] = input.Rest();
  StringConsole console;
  try {
    DataStream stream(fs, console, "/d/FAREAS.FIX");
    const auto table = AreaTable::Load(stream, console);
    for (size_t i = 0; i < table->Count(); ++i) {
      const AreaStat& area = table->At(i);
      if (area.Name.empty() || area.Name.size() > kMaxNameLength) std::abort();
      // Strictly ascending, so a name held twice aborts just as a misplaced one does.
      if (i > 0 && !(table->At(i - 1).Name < area.Name)) std::abort();
    }
  } catch (const ProgramExit& exit) {
    if (exit.code != kExitUnknownFormat) std::abort();
  }
  return 0;
}

#include "allfix/history_reader.h"

#include <string>

namespace talvek {

void ShowHistoryProgress(Console& console, int64_t i, int64_t count) {
  if (console.ShowsProgress()) {
    console.Progress("Read history info " + std::to_string(i * 100 / count) + "%");
  }
}

// Never inlined into its caller (link-time optimisation would), so that the scan is compiled
// with this unit's options (see CMakeLists.txt).
[[gnu::noinline]] void ReadHistory(DataStream& stream, int64_t count, DayInterval interval,
                                   Console& console, const TableCounter& tables) {
  ScanHistory(stream, count, interval, console, tables);
}

void ReadHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                 const TableCounter& tables, LinkTable& links) {
  ScanHistory(stream, count, interval, console, LinkCounter(tables, links));
  links.Close();
}

}  // namespace talvek

#include "allfix/history_reader.h"

#include <string>

namespace talvek {

void ShowHistoryProgress(Console& console, int64_t i, int64_t count) {
  if (console.ShowsProgress()) {
    console.Progress("Read history info " + std::to_string(i * 100 / count) + "%");
  }
}

void ReadHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                 const TableCounter& tables) {
  ScanHistory(stream, count, interval, console, tables);
}

}  // namespace talvek

// Reads the transfer history and counts each entry of the interval per area and per system.
#ifndef TALVEK_ALLFIX_HISTORY_READER_H_
#define TALVEK_ALLFIX_HISTORY_READER_H_

#include <cstdint>
#include <string>

#include "allfix/area_table.h"
#include "allfix/system_table.h"
#include "base/console.h"
#include "base/data_stream.h"
#include "base/file_system.h"
#include "calendar/day_number.h"

namespace talvek {

struct HistoryInput {
  FileSystem& fs;
  Console& console;
  const std::string& search_path;  // ends in a path delimiter
  DayNumber start;                 // both ends included
  DayNumber stop;
};

// The number of entries that STATFILE.IDX announces: its size div 8.
int64_t HistoryRecordCount(FileSystem& fs, Console& console, const std::string& search_path);

void ReadHistory(const HistoryInput& input, DataStream& stream, AreaTable& areas,
                 SystemTable& systems);

void ShowHistoryProgress(Console& console, int64_t i, int64_t count);

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HISTORY_READER_H_

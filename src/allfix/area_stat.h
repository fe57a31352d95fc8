// The counters and import dates of one file echo.
#ifndef TALVEK_ALLFIX_AREA_STAT_H_
#define TALVEK_ALLFIX_AREA_STAT_H_

#include <cstdint>
#include <string>

#include "allfix/file_layout.h"
#include "base/data_stream.h"
#include "calendar/day_number.h"

namespace talvek {

class AreaStat {
 public:
  AreaStat() = default;
  explicit AreaStat(std::string name) : Name(std::move(name)) {}
  virtual ~AreaStat() = default;

  void AddExport(int64_t count, int64_t size, int64_t bytes) {
    ExportCount += count;
    ExportSize += size;
    ExportBytes += bytes;
  }
  // Moves the first and last import dates; an invalid date moves neither.
  void AddImport(int64_t count, int64_t size, int64_t bytes, DayNumber date) {
    if (date != kNoDate) {
      if (LastImport < date) LastImport = date;
      if (FirstImport == 0) FirstImport = date;
      if (date < FirstImport) FirstImport = date;
    }
    ImportCount += count;
    ImportSize += size;
    ImportBytes += bytes;
  }
  bool HasTraffic() const { return ImportCount != 0 || ExportCount != 0; }

  std::string Name;
  DayNumber LastImport = 0;  // 0: none yet
  DayNumber FirstImport = 0;
  int64_t ImportCount = 0;
  int64_t ImportSize = 0;  // kilobytes, rounded file by file
  int64_t ExportCount = 0;
  int64_t ExportSize = 0;
  int64_t ImportBytes = 0;  // the files' exact sizes
  int64_t ExportBytes = 0;
  bool Unknown = false;  // named by the history, missing from FAREAS.FIX

 protected:
  // Reads one FAREAS.FIX record of the given size; only the name at its start is kept.
  AreaStat(DataStream& stream, int32_t record_size);
};

// The two FAREAS.FIX formats differ only in their record size.
class AreaStat430 : public AreaStat {
 public:
  explicit AreaStat430(DataStream& stream);
};

class AreaStat431 : public AreaStat {
 public:
  AreaStat431(DataStream& stream, int32_t record_size);
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_AREA_STAT_H_

// The traffic and import dates of one file echo.
#ifndef TALVEK_ALLFIX_AREA_STAT_H_
#define TALVEK_ALLFIX_AREA_STAT_H_

#include <string>
#include <utility>

#include "allfix/traffic.h"
#include "calendar/day_number.h"

namespace talvek {

struct AreaStat {
  AreaStat() = default;
  explicit AreaStat(std::string name) : Name(std::move(name)) {}

  // Moves the first and last import dates; an invalid date moves neither.
  void NoteImport(DayNumber date) {
    if (date == kNoDate) return;
    if (LastImport < date) LastImport = date;
    if (FirstImport == 0 || date < FirstImport) FirstImport = date;
  }
  bool HasTraffic() const { return traffic.HasTraffic(); }

  std::string Name;
  DayNumber LastImport = 0;  // 0: none yet
  DayNumber FirstImport = 0;
  Flow traffic;
  bool Unknown = false;  // named by the history, missing from FAREAS.FIX
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_AREA_STAT_H_

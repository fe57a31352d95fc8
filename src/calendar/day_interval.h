// A span of days, both ends included.
#ifndef TALVEK_CALENDAR_DAY_INTERVAL_H_
#define TALVEK_CALENDAR_DAY_INTERVAL_H_

#include "calendar/day_number.h"

namespace talvek {

struct DayInterval {
  DayNumber start = 0;
  DayNumber stop = 0;
  bool Contains(DayNumber day) const { return start <= day && day <= stop; }
};

}  // namespace talvek

#endif  // TALVEK_CALENDAR_DAY_INTERVAL_H_

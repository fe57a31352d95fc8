// Bounds of the current and previous week, month and year, from the system date.
#ifndef TALVEK_CALENDAR_RELATIVE_PERIOD_H_
#define TALVEK_CALENDAR_RELATIVE_PERIOD_H_

#include "base/clock.h"
#include "calendar/day_number.h"

namespace talvek {

// Weeks run from Monday to Sunday. Every call reads the clock anew.
DayNumber CurrentWeekStart(const Clock& clock);
DayNumber CurrentMonthStart(const Clock& clock);
DayNumber CurrentMonthEnd(const Clock& clock);
DayNumber PreviousMonthStart(const Clock& clock);
DayNumber PreviousMonthEnd(const Clock& clock);
DayNumber CurrentYearStart(const Clock& clock);
DayNumber CurrentYearEnd(const Clock& clock);
DayNumber PreviousYearStart(const Clock& clock);
DayNumber PreviousYearEnd(const Clock& clock);

}  // namespace talvek

#endif  // TALVEK_CALENDAR_RELATIVE_PERIOD_H_

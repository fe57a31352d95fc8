// The report interval from its text after D: a keyword, two dates, or a rolling period.
#ifndef TALVEK_CALENDAR_INTERVAL_H_
#define TALVEK_CALENDAR_INTERVAL_H_

#include <optional>
#include <string_view>

#include "base/clock.h"
#include "calendar/day_number.h"

namespace talvek {

struct Interval {
  DayNumber start;
  DayNumber stop;
};

// The forms an interval is read in. The DOS-era programs take ALL, CW, PW, CM, PM, CY and PY,
// and two dates as dd-mm-yy,dd-mm-yy or dd-mm-yyyy,dd-mm-yyyy whose separators are not looked
// at. Today's command line adds yyyy-mm-dd,yyyy-mm-dd and Nd (the N days that end yesterday),
// wants digits and "-" where the form shows them, four-digit years from 1600 to 3999, and no
// first day after the last.
enum class IntervalForms { kDosEra, kToday };

// The longest rolling period: ten years and some.
inline constexpr int kMaxRollingDays = 3660;

// The text upper-cased, as typed after D. None when it is no interval.
std::optional<Interval> ParseInterval(std::string_view text, const Clock& clock,
                                      IntervalForms forms);

}  // namespace talvek

#endif  // TALVEK_CALENDAR_INTERVAL_H_

#include "calendar/relative_period.h"

namespace talvek {
namespace {

struct Split {
  DayNumber n;
  int day;
  int month;
  int year;
};

Split SplitToday(const Clock& clock) {
  Split s{Today(clock), 0, 0, 0};
  DayNumberToDate(s.n, s.day, s.month, s.year);
  return s;
}

}  // namespace

DayNumber CurrentWeekStart(const Clock& clock) {
  const DayNumber today = Today(clock);
  const int weekday = DayOfWeek(today);
  return weekday == 0 ? today - 6 : today - weekday + 1;
}

DayNumber CurrentMonthStart(const Clock& clock) {
  const Split t = SplitToday(clock);
  return t.n - t.day + 1;
}

DayNumber CurrentMonthEnd(const Clock& clock) {
  const Split t = SplitToday(clock);
  return t.n - t.day + DaysInMonth(t.month, t.year);
}

DayNumber PreviousMonthStart(const Clock& clock) {
  const Split t = SplitToday(clock);
  const int month = t.month == 1 ? 12 : t.month - 1;
  const int year = t.month == 1 ? t.year - 1 : t.year;
  return t.n - t.day - DaysInMonth(month, year) + 1;
}

DayNumber PreviousMonthEnd(const Clock& clock) {
  const DayNumber start = PreviousMonthStart(clock);
  int day;
  int month;
  int year;
  DayNumberToDate(start, day, month, year);
  return start + DaysInMonth(month, year) - 1;
}

DayNumber CurrentYearStart(const Clock& clock) {
  return DateToDayNumber(1, 1, clock.SystemDate().year);
}

DayNumber CurrentYearEnd(const Clock& clock) {
  return DateToDayNumber(1, 1, clock.SystemDate().year + 1) - 1;
}

DayNumber PreviousYearStart(const Clock& clock) {
  return DateToDayNumber(1, 1, clock.SystemDate().year - 1);
}

DayNumber PreviousYearEnd(const Clock& clock) {
  return DateToDayNumber(1, 1, clock.SystemDate().year) - 1;
}

}  // namespace talvek

// A day of the calendar as the tests write it.
#ifndef TALVEK_TESTING_DAY_H_
#define TALVEK_TESTING_DAY_H_

#include "calendar/day_number.h"

namespace talvek {

inline DayNumber D(int day, int month, int year) {
  return DateToDayNumber(day, month, year);
}

}  // namespace talvek

#endif  // TALVEK_TESTING_DAY_H_

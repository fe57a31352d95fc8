#include "calendar/day_number.h"

namespace talvek {
int ExpandYear(int year) {
  if (year < 0 || year > 99) return year;
  int expanded = year + 1900;
  if (expanded < kCenturyPivot) expanded = year + 2000;
  return expanded;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int year) {
  year = ExpandYear(year);
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

bool IsValidDate(int day, int month, int year) {
  year = ExpandYear(year);
  return day >= 1 && year >= 1600 && year <= 3999 && month >= 1 && month <= 12 &&
         day <= DaysInMonth(month, year);
}

DayNumber DateToDayNumber(int day, int month, int year) {
  year = ExpandYear(year);
  if (!IsValidDate(day, month, year)) return kNoDate;
  // January and February 1600 would shift into 1599 below.
  if (year == 1600 && month <= 2) return month == 1 ? day - 1 : day + 30;
  int32_t m;
  int32_t y;
  if (month > 2) {
    m = month - 3;
    y = year;
  } else {
    m = month + 9;
    y = year - 1;
  }
  y -= 1600;
  return ((y % 100) * 1461) / 4 + ((y / 100) * 146097) / 4 + (153 * m + 2) / 5 + day + 59;
}

void DayNumberToDate(DayNumber n, int& day, int& month, int& year) {
  if (n == kNoDate) {
    day = month = year = 0;
    return;
  }
  if (n <= 59) {
    year = 1600;
    if (n <= 30) {
      month = 1;
      day = n + 1;
    } else {
      month = 2;
      day = n - 30;
    }
    return;
  }
  // 64 bits: 4 * n leaves 32 bits for day numbers far beyond the valid range.
  const int64_t t = 4 * (static_cast<int64_t>(n) - 59) - 1;
  const int64_t u = 4 * ((t % 146097) / 4) + 3;
  int64_t y = 100 * (t / 146097) + u / 1461;
  const int64_t v = 5 * (((u % 1461) + 4) / 4) - 3;
  int64_t m = v / 153;
  day = static_cast<int>(((v % 153) + 5) / 5);
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  month = static_cast<int>(m);
  year = static_cast<int>(y + 1600);
}

uint8_t DayOfWeek(DayNumber n) {
  if (n == kNoDate) return kNoWeekday;
  return static_cast<uint8_t>((static_cast<int64_t>(n) + 6) % 7);
}

uint8_t DateDayOfWeek(int day, int month, int year) {
  return DayOfWeek(DateToDayNumber(day, month, year));
}

DayNumber Today(const Clock& clock) {
  const CivilDate date = clock.SystemDate();
  return DateToDayNumber(date.day, date.month, date.year);
}

int32_t TimeToSeconds(uint8_t hour, uint8_t minute, uint8_t second) {
  return (int32_t{hour % 24} * 3600 + int32_t{minute} * 60 + int32_t{second}) % 86400;
}

DayNumber PackedDateToDayNumber(uint32_t packed) {
  const uint32_t date = packed >> 16;
  const int year = 1980 + static_cast<int>(date >> 9);
  const int month = static_cast<int>((date >> 5) & 0x0F);
  const int day = static_cast<int>(date & 0x1F);
  return DateToDayNumber(day, month, year);
}

int32_t PackedTimeToSeconds(uint32_t packed) {
  const uint32_t time = packed & 0xFFFF;
  return TimeToSeconds(static_cast<uint8_t>(time >> 11), static_cast<uint8_t>((time >> 5) & 0x3F),
                       static_cast<uint8_t>((time & 0x1F) * 2));
}

}  // namespace talvek

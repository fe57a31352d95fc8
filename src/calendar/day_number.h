// Dates as day counts from 1 January 1600, and the calendar arithmetic on them.
#ifndef TALVEK_CALENDAR_DAY_NUMBER_H_
#define TALVEK_CALENDAR_DAY_NUMBER_H_

#include <cstdint>

#include "base/clock.h"

namespace talvek {

// Day 0 is 1 January 1600; -1 is no date or an invalid one.
using DayNumber = int32_t;

inline constexpr DayNumber kNoDate = -1;
inline constexpr DayNumber kLastValidDay = 876581;  // 31 December 3999
// Two-digit years below this pivot's last two digits belong to the next century.
inline constexpr int kCenturyPivot = 1980;
inline constexpr uint8_t kNoWeekday = 7;

int ExpandYear(int year);
bool IsLeapYear(int year);
int DaysInMonth(int month, int year);
bool IsValidDate(int day, int month, int year);
DayNumber DateToDayNumber(int day, int month, int year);
void DayNumberToDate(DayNumber n, int& day, int& month, int& year);
// 0 = Sunday .. 6 = Saturday; kNoWeekday for -1.
uint8_t DayOfWeek(DayNumber n);
uint8_t DateDayOfWeek(int day, int month, int year);
DayNumber Today(const Clock& clock);
int32_t TimeToSeconds(uint8_t hour, uint8_t minute, uint8_t second);
// DOS packed date-time: date in the high word, time in the low word.
DayNumber PackedDateToDayNumber(uint32_t packed);
int32_t PackedTimeToSeconds(uint32_t packed);

}  // namespace talvek

#endif  // TALVEK_CALENDAR_DAY_NUMBER_H_

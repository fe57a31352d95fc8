#include "calendar/day_number.h"

#include <gtest/gtest.h>

#include "testing/fixed_clock.h"

namespace talvek {
namespace {

TEST(DayNumberTest, KnownDates) {
  struct Case {
    int day, month, year;
    DayNumber expected;
  };
  const Case cases[] = {
      {1, 1, 1600, 0},      {29, 2, 1600, 59},      {1, 3, 1600, 60},  {31, 12, 3999, 876581},
      {1, 1, 1980, 138792}, {31, 12, 2079, 175316}, {29, 2, 1900, -1}, {0, 1, 1995, -1},
      {1, 0, 1995, -1},     {1, 13, 1995, -1},      {1, 1, 4000, -1},  {31, 12, 1599, -1},
      {1, 1, -1, -1},       {32, 1, 1995, -1},      {29, 2, 2100, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateToDayNumber(c.day, c.month, c.year), c.expected)
        << c.day << "." << c.month << "." << c.year;
  }
  EXPECT_NE(DateToDayNumber(29, 2, 2000), -1);
}

TEST(DayNumberTest, TwoDigitYearsPivotAt1980) {
  EXPECT_EQ(ExpandYear(80), 1980);
  EXPECT_EQ(ExpandYear(99), 1999);
  EXPECT_EQ(ExpandYear(0), 2000);
  EXPECT_EQ(ExpandYear(79), 2079);
  EXPECT_EQ(ExpandYear(100), 100);
  EXPECT_EQ(ExpandYear(-1), -1);
  EXPECT_EQ(DateToDayNumber(1, 1, 95), DateToDayNumber(1, 1, 1995));
  EXPECT_EQ(DateToDayNumber(1, 1, 5), DateToDayNumber(1, 1, 2005));
  EXPECT_EQ(DateToDayNumber(1, 1, 0), DateToDayNumber(1, 1, 2000));
  EXPECT_TRUE(IsValidDate(29, 2, 0));  // 2000 is a leap year, 1900 was not
  EXPECT_EQ(DaysInMonth(2, 0), 29);
}

TEST(DayNumberTest, EveryValidDayRoundTrips) {
  int previous_day = 31, previous_month = 12, previous_year = 1599;
  for (DayNumber n = 0; n <= kLastValidDay; ++n) {
    int day, month, year;
    DayNumberToDate(n, day, month, year);
    ASSERT_EQ(DateToDayNumber(day, month, year), n) << n;
    // Consecutive numbers are consecutive days.
    const bool next_in_month = day == previous_day + 1 && month == previous_month;
    const bool next_month =
        day == 1 && (month == previous_month + 1 ||
                     (month == 1 && previous_month == 12 && year == previous_year + 1));
    ASSERT_TRUE(next_in_month || next_month) << n;
    previous_day = day;
    previous_month = month;
    previous_year = year;
  }
}

TEST(DayNumberTest, DayNumberToDateEdges) {
  int day, month, year;
  DayNumberToDate(-1, day, month, year);
  EXPECT_EQ(day + month + year, 0);
  DayNumberToDate(59, day, month, year);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(year, 1600);
  DayNumberToDate(876582, day, month, year);
  EXPECT_EQ(day, 1);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(year, 4000);
}

TEST(DayNumberTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(1600));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(4000));
  EXPECT_EQ(DaysInMonth(2, 4000), 28);
  EXPECT_EQ(DaysInMonth(0, 1995), 0);
  EXPECT_EQ(DaysInMonth(13, 1995), 0);
}

TEST(DayNumberTest, Weekdays) {
  EXPECT_EQ(DayOfWeek(0), 6);
  EXPECT_EQ(DateDayOfWeek(5, 3, 1995), 0);
  EXPECT_EQ(DateDayOfWeek(22, 12, 2026), 2);
  EXPECT_EQ(DayOfWeek(-1), kNoWeekday);
  EXPECT_EQ(DateDayOfWeek(31, 2, 1995), kNoWeekday);
}

TEST(DayNumberTest, Times) {
  EXPECT_EQ(TimeToSeconds(24, 0, 0), 0);
  EXPECT_EQ(TimeToSeconds(23, 59, 59), 86399);
  EXPECT_EQ(TimeToSeconds(0, 0, 62), 62);
  EXPECT_EQ(TimeToSeconds(0, 60, 0), 3600);
}

TEST(DayNumberTest, PackedDateTime) {
  // 5 March 1995, 13:45:30.
  const uint32_t packed = ((15u << 9 | 3u << 5 | 5u) << 16) | (13u << 11 | 45u << 5 | 15u);
  EXPECT_EQ(PackedDateToDayNumber(packed), DateToDayNumber(5, 3, 1995));
  EXPECT_EQ(PackedTimeToSeconds(packed), 13 * 3600 + 45 * 60 + 30);
  EXPECT_EQ(PackedDateToDayNumber(0), -1);
  EXPECT_EQ(PackedTimeToSeconds(0), 0);
  EXPECT_EQ(PackedDateToDayNumber((15u << 9 | 13u << 5 | 1u) << 16), -1);  // month 13
  EXPECT_EQ(PackedDateToDayNumber((15u << 9 | 2u << 5 | 30u) << 16), -1);  // 30 February
  EXPECT_EQ(PackedDateToDayNumber(0xFFFFu << 16), -1);
  EXPECT_EQ(PackedDateToDayNumber((127u << 9 | 12u << 5 | 31u) << 16),
            DateToDayNumber(31, 12, 2107));
}

TEST(DayNumberTest, TodayReadsTheClockAnew) {
  FixedClock clock({29, 2, 1996});
  EXPECT_EQ(Today(clock), DateToDayNumber(29, 2, 1996));
  clock.Set({1, 3, 1996});
  EXPECT_EQ(Today(clock), DateToDayNumber(1, 3, 1996));
}

}  // namespace
}  // namespace talvek

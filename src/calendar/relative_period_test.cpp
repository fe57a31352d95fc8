#include "calendar/relative_period.h"

#include <gtest/gtest.h>

#include "testing/day.h"
#include "testing/fixed_clock.h"

namespace talvek {
namespace {

TEST(RelativePeriodTest, WeeksStartOnMonday) {
  FixedClock clock({5, 3, 1995});  // a Sunday
  EXPECT_EQ(CurrentWeekStart(clock), D(27, 2, 1995));
  for (int day = 6; day <= 12; ++day) {
    clock.Set({day, 3, 1995});
    EXPECT_EQ(CurrentWeekStart(clock), D(6, 3, 1995)) << day;
  }
  clock.Set({1, 1, 2027});  // a Friday, the week began in the old year
  EXPECT_EQ(CurrentWeekStart(clock), D(28, 12, 2026));
}

TEST(RelativePeriodTest, Months) {
  struct Case {
    CivilDate today;
    CivilDate month_start, month_end, previous_start, previous_end;
  };
  const Case cases[] = {
      {{15, 1, 1996}, {1, 1, 1996}, {31, 1, 1996}, {1, 12, 1995}, {31, 12, 1995}},
      {{10, 3, 1996}, {1, 3, 1996}, {31, 3, 1996}, {1, 2, 1996}, {29, 2, 1996}},
      {{31, 3, 1995}, {1, 3, 1995}, {31, 3, 1995}, {1, 2, 1995}, {28, 2, 1995}},
      {{29, 2, 2000}, {1, 2, 2000}, {29, 2, 2000}, {1, 1, 2000}, {31, 1, 2000}},
      {{1, 5, 2026}, {1, 5, 2026}, {31, 5, 2026}, {1, 4, 2026}, {30, 4, 2026}},
      {{31, 12, 2079}, {1, 12, 2079}, {31, 12, 2079}, {1, 11, 2079}, {30, 11, 2079}},
  };
  for (const Case& c : cases) {
    const FixedClock clock(c.today);
    SCOPED_TRACE(testing::Message() << c.today.day << "." << c.today.month << "." << c.today.year);
    EXPECT_EQ(CurrentMonthStart(clock),
              D(c.month_start.day, c.month_start.month, c.month_start.year));
    EXPECT_EQ(CurrentMonthEnd(clock), D(c.month_end.day, c.month_end.month, c.month_end.year));
    EXPECT_EQ(PreviousMonthStart(clock),
              D(c.previous_start.day, c.previous_start.month, c.previous_start.year));
    EXPECT_EQ(PreviousMonthEnd(clock),
              D(c.previous_end.day, c.previous_end.month, c.previous_end.year));
  }
}

TEST(RelativePeriodTest, Years) {
  const FixedClock leap({29, 2, 1996});
  EXPECT_EQ(CurrentYearStart(leap), D(1, 1, 1996));
  EXPECT_EQ(CurrentYearEnd(leap), D(31, 12, 1996));
  const FixedClock next({1, 1, 1997});
  EXPECT_EQ(PreviousYearStart(next), D(1, 1, 1996));
  EXPECT_EQ(PreviousYearEnd(next), D(31, 12, 1996));
  EXPECT_EQ(CurrentYearEnd(FixedClock({31, 12, 2000})), D(31, 12, 2000));
}

}  // namespace
}  // namespace talvek

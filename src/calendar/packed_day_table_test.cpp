#include "calendar/packed_day_table.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

TEST(PackedDayTableTest, EveryDateWordGivesWhatTheConversionGives) {
  const PackedDayTable table;
  int valid = 0;
  for (uint32_t date = 0; date < PackedDayTable::kSize; ++date) {
    // Any time in the low word: only the date counts.
    const DayNumber expected = PackedDateToDayNumber(date << 16 | (date * 40503u & 0xFFFF));
    ASSERT_EQ(table[static_cast<uint16_t>(date)], expected) << "date word " << date;
    if (expected != kNoDate) ++valid;
  }
  // 1 January 1980 to 31 December 2107.
  EXPECT_EQ(valid, DateToDayNumber(31, 12, 2107) - DateToDayNumber(1, 1, 1980) + 1);
}

}  // namespace
}  // namespace talvek

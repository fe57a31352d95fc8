#include "calendar/packed_day_table.h"

namespace talvek {

// The date word: the years from 1980 in bits 9 to 15, the month in bits 5 to 8, the day in
// bits 0 to 4. A month's days are numbered on from its first, so the table costs a conversion
// per month rather than per day.
PackedDayTable::PackedDayTable() : days_(std::make_unique<DayNumber[]>(kSize)) {
  for (uint32_t years = 0; years < 128; ++years) {
    for (uint32_t month = 0; month < 16; ++month) {
      const int year = 1980 + static_cast<int>(years);
      const DayNumber first = DateToDayNumber(1, static_cast<int>(month), year);
      const uint32_t length =
          first == kNoDate ? 0 : static_cast<uint32_t>(DaysInMonth(static_cast<int>(month), year));
      for (uint32_t day = 0; day < 32; ++day) {
        days_[years << 9 | month << 5 | day] =
            day >= 1 && day <= length ? first + static_cast<DayNumber>(day - 1) : kNoDate;
      }
    }
  }
}

}  // namespace talvek

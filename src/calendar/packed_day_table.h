// The day number of every DOS packed date, worked out once: a history whose dates come in any
// order then costs one load per entry, not a conversion whenever its date changes.
#ifndef TALVEK_CALENDAR_PACKED_DAY_TABLE_H_
#define TALVEK_CALENDAR_PACKED_DAY_TABLE_H_

#include <cstdint>
#include <memory>

#include "calendar/day_number.h"

namespace talvek {

class PackedDayTable {
 public:
  static constexpr size_t kSize = size_t{1} << 16;  // every value of the date word

  PackedDayTable();

  // What PackedDateToDayNumber gives for a date-time whose date word (the high half) is date:
  // kNoDate for a date that is none.
  DayNumber operator[](uint16_t date) const { return days_[date]; }
  // The kSize days, indexed by date word.
  const DayNumber* Days() const { return days_.get(); }

 private:
  std::unique_ptr<DayNumber[]> days_;  // 256 KiB, of which a history touches its years' share
};

}  // namespace talvek

#endif  // TALVEK_CALENDAR_PACKED_DAY_TABLE_H_

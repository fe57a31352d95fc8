// The system date and time, behind an interface so that tests can fix "now".
#ifndef TALVEK_BASE_CLOCK_H_
#define TALVEK_BASE_CLOCK_H_

#include <cstdint>

namespace talvek {

struct CivilDate {
  int day;
  int month;
  int year;
};

struct CivilTime {
  CivilDate date;
  int hour;
  int minute;
  int second;
};

// The moment a run asks for in local time, its offset, and what tells the run from others
// of that second.
struct RunStamp {
  CivilTime local;
  int utc_offset_minutes = 0;  // local time less UTC
  uint32_t process_id = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Today by the local time: the date that the intervals count from.
  virtual CivilDate SystemDate() const = 0;
  // Now in UTC, for time stamps that must mean the same anywhere.
  virtual CivilTime UtcNow() const = 0;
  // Now by the local time, with the process that asks.
  virtual RunStamp Stamp() const = 0;
};

}  // namespace talvek

#endif  // TALVEK_BASE_CLOCK_H_

// A clock that always tells the same date and time.
#ifndef TALVEK_TESTING_FIXED_CLOCK_H_
#define TALVEK_TESTING_FIXED_CLOCK_H_

#include "base/clock.h"

namespace talvek {

class FixedClock : public Clock {
 public:
  // UTC is the local date at the given time of day.
  explicit FixedClock(CivilDate date, int hour = 5, int minute = 7, int second = 3)
      : date_(date), utc_{date, hour, minute, second} {}
  CivilDate SystemDate() const override { return date_; }
  CivilTime UtcNow() const override { return utc_; }
  void Set(CivilDate date) {
    date_ = date;
    utc_.date = date;
  }
  // A UTC time apart from the local date, as just after midnight east of Greenwich.
  void SetUtc(CivilTime utc) { utc_ = utc; }
  // Local time is UTC here, and the process is the test's.
  RunStamp Stamp() const override { return {utc_, 0, process_id_}; }
  void SetProcess(uint32_t id) { process_id_ = id; }

 private:
  CivilDate date_;
  CivilTime utc_;
  uint32_t process_id_ = 1;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_FIXED_CLOCK_H_

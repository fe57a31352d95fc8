// A clock that always tells the same date.
#ifndef TALVEK_TESTING_FIXED_CLOCK_H_
#define TALVEK_TESTING_FIXED_CLOCK_H_

#include "base/clock.h"

namespace talvek {

class FixedClock : public Clock {
 public:
  explicit FixedClock(CivilDate date) : date_(date) {}
  CivilDate SystemDate() const override { return date_; }
  void Set(CivilDate date) { date_ = date; }

 private:
  CivilDate date_;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_FIXED_CLOCK_H_

// The system date, behind an interface so that tests can fix "today".
#ifndef TALVEK_BASE_CLOCK_H_
#define TALVEK_BASE_CLOCK_H_

namespace talvek {

struct CivilDate {
  int day;
  int month;
  int year;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilDate SystemDate() const = 0;
};

}  // namespace talvek

#endif  // TALVEK_BASE_CLOCK_H_

#include "calendar/interval.h"

#include <array>

#include "calendar/date_picture.h"
#include "calendar/relative_period.h"

namespace talvek {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A date of the picture: on today's command line its field letters must be digits and its
// "-" a "-", and a four-digit year lies from 1600 to 3999 (not 0094, which the calendar would
// take for 1994).
DayNumber ParseDateText(std::string_view picture, std::string_view text, IntervalForms forms) {
  if (forms == IntervalForms::kToday) {
    for (size_t i = 0; i < picture.size(); ++i) {
      if (picture[i] == '-' ? text[i] != '-' : !IsDigit(text[i])) return kNoDate;
    }
    const size_t year = picture.find("yyyy");
    if (year != std::string_view::npos && text[year] == '0') return kNoDate;
  }
  return ParseDate(picture, text);
}

// Two dates of one picture joined by a comma.
std::optional<Interval> ParseDates(std::string_view text, IntervalForms forms) {
  static constexpr std::array<std::string_view, 3> kPictures = {"dd-mm-yy", "dd-mm-yyyy",
                                                                "yyyy-mm-dd"};
  // The ISO picture is as long as dd-mm-yyyy: which one is meant shows where its "-" stand.
  const size_t pictures = forms == IntervalForms::kToday ? kPictures.size() : 2;
  for (size_t p = 0; p < pictures; ++p) {
    const std::string_view picture = kPictures[p];
    const size_t length = picture.size();
    if (text.size() != 2 * length + 1 || text[length] != ',') continue;
    if (p == 1 && forms == IntervalForms::kToday && text[4] == '-' && text[2] != '-') continue;
    const DayNumber start = ParseDateText(picture, text.substr(0, length), forms);
    const DayNumber stop = ParseDateText(picture, text.substr(length + 1), forms);
    if (start == kNoDate || stop == kNoDate) return std::nullopt;
    if (forms == IntervalForms::kToday && start > stop) return std::nullopt;
    return Interval{start, stop};
  }
  return std::nullopt;
}

// "7D": the seven days that end yesterday, by the local date.
std::optional<Interval> ParseRollingPeriod(std::string_view text, const Clock& clock) {
  if (text.size() < 2 || text.size() > 5 || text.back() != 'D') return std::nullopt;
  int days = 0;
  for (const char c : text.substr(0, text.size() - 1)) {
    if (!IsDigit(c)) return std::nullopt;
    days = days * 10 + (c - '0');
  }
  if (days < 1 || days > kMaxRollingDays) return std::nullopt;
  const DayNumber today = Today(clock);
  return Interval{today - days, today - 1};
}

}  // namespace

std::optional<Interval> ParseInterval(std::string_view text, const Clock& clock,
                                      IntervalForms forms) {
  if (text == "ALL") return Interval{DateToDayNumber(1, 1, 1980), DateToDayNumber(31, 12, 2079)};
  if (text == "CW" || text == "PW") {
    const DayNumber start = CurrentWeekStart(clock) - (text == "PW" ? 7 : 0);
    return Interval{start, start + 6};
  }
  if (text == "CM") return Interval{CurrentMonthStart(clock), CurrentMonthEnd(clock)};
  if (text == "PM") return Interval{PreviousMonthStart(clock), PreviousMonthEnd(clock)};
  if (text == "CY") return Interval{CurrentYearStart(clock), CurrentYearEnd(clock)};
  if (text == "PY") return Interval{PreviousYearStart(clock), PreviousYearEnd(clock)};
  if (forms == IntervalForms::kToday) {
    if (const std::optional<Interval> period = ParseRollingPeriod(text, clock)) return period;
  }
  return ParseDates(text, forms);
}

}  // namespace talvek

// Formatting and parsing dates by pictures such as "dd-mm-yyyy": the runs of the letters d, m
// and y (in either case) are the day, the month and the year; every other character stands
// for itself.
#ifndef TALVEK_CALENDAR_DATE_PICTURE_H_
#define TALVEK_CALENDAR_DATE_PICTURE_H_

#include <string>
#include <string_view>

#include "calendar/day_number.h"

namespace talvek {

// Longer pictures and texts are cut to this length.
inline constexpr size_t kMaxPictureLength = 40;

// A field shows the last digits of its number; a lower-case field is filled with zeros, an
// upper-case one with blanks. For kNoDate every field is blank.
std::string FormatDate(std::string_view picture, DayNumber n);
std::string FormatDateParts(std::string_view picture, int day, int month, int year);
// kNoDate unless the text is as long as the picture and its fields make a valid date.
DayNumber ParseDate(std::string_view picture, std::string_view text);

}  // namespace talvek

#endif  // TALVEK_CALENDAR_DATE_PICTURE_H_

// Formatting and parsing dates by pictures such as "dd-mm-yyyy".
#ifndef TALVEK_CALENDAR_DATE_PICTURE_H_
#define TALVEK_CALENDAR_DATE_PICTURE_H_

#include <string>
#include <string_view>

#include "calendar/day_number.h"

namespace talvek {

inline constexpr size_t kMaxPictureLength = 40;
inline constexpr char kDateSeparator = '/';

std::string FormatDate(std::string_view picture, DayNumber n);
std::string FormatDateParts(std::string_view picture, int day, int month, int year);
// kNoDate when the text is no valid date.
DayNumber ParseDate(std::string_view picture, std::string_view text);
bool ParseDateParts(std::string_view picture, std::string_view text, int& day, int& month,
                    int& year);

// Building blocks of the four operations above.
void WritePictureField(std::string& picture, char letter, int value);
void ReplacePictureLetter(std::string& picture, char letter, char replacement);
void ReadPictureField(std::string_view picture, std::string_view text, char letter, int& value,
                      int empty_value, int initial_value);
int MonthByName(std::string_view name, size_t width);

}  // namespace talvek

#endif  // TALVEK_CALENDAR_DATE_PICTURE_H_

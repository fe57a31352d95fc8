#include "calendar/date_picture.h"

#include <array>
#include <charconv>

#include "calendar/text_utils.h"

namespace talvek {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

std::string_view Cut(std::string_view text) {
  return text.substr(0, kMaxPictureLength);
}

// Pads with blanks or cuts to exactly width characters.
std::string Fit(std::string_view text, size_t width) {
  std::string result(text.substr(0, width));
  result.resize(width, ' ');
  return result;
}

bool IsLower(char c) {
  return static_cast<unsigned char>(c) >= 'a';
}

}  // namespace

void WritePictureField(std::string& picture, char letter, int value) {
  const char upper = UpCaseChar(letter);
  size_t start = picture.find(letter);
  if (start == std::string::npos) start = picture.find(upper);
  if (start == std::string::npos) return;
  size_t end = start + 1;
  while (end < picture.size() && UpCaseChar(picture[end]) == upper) ++end;
  const size_t width = end - start;

  const bool is_name = letter == 'w' || letter == 'n';
  std::string source;
  if (letter == 'w') {
    source = Fit(value >= 0 && value <= 6 ? kDayNames[value] : "", width);
  } else if (letter == 'n') {
    source = Fit(value >= 1 && value <= 12 ? kMonthNames[value - 1] : "", width);
  } else {
    source = std::to_string(value);
    if (source.size() < kMaxPictureLength) source.insert(0, kMaxPictureLength - source.size(), ' ');
  }

  size_t pos = end;
  size_t src = source.size();
  while (pos > start && src > 0) {
    --pos;
    --src;
    const char c = picture[pos];
    const char s = source[src];
    if (is_name) {
      picture[pos] = (c == 'N' || c == 'W') ? UpCaseChar(s) : s;
    } else {
      picture[pos] = (IsLower(c) && s == ' ') ? '0' : s;
    }
  }
}

void ReplacePictureLetter(std::string& picture, char letter, char replacement) {
  const char upper = UpCaseChar(letter);
  for (char& c : picture) {
    if (UpCaseChar(c) == upper) c = replacement;
  }
}

std::string FormatDateParts(std::string_view picture, int day, int month, int year) {
  std::string result(Cut(picture));
  year = ExpandYear(year);
  const uint8_t weekday = DateDayOfWeek(day, month, year);
  WritePictureField(result, 'm', month);
  WritePictureField(result, 'd', day);
  WritePictureField(result, 'y', year);
  WritePictureField(result, 'n', month);
  WritePictureField(result, 'w', weekday);
  ReplacePictureLetter(result, '/', kDateSeparator);
  return result;
}

std::string FormatDate(std::string_view picture, DayNumber n) {
  if (n == kNoDate) {
    std::string result(Cut(picture));
    for (char letter : {'m', 'n', 'd', 'y', 'w'}) ReplacePictureLetter(result, letter, ' ');
    ReplacePictureLetter(result, '/', kDateSeparator);
    return result;
  }
  int day;
  int month;
  int year;
  DayNumberToDate(n, day, month, year);
  return FormatDateParts(picture, day, month, year);
}

int MonthByName(std::string_view name, size_t width) {
  const std::string wanted = UpCaseString(Fit(Cut(name), width));
  for (size_t i = 0; i < kMonthNames.size(); ++i) {
    if (Fit(UpCaseString(kMonthNames[i]), width) == wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

void ReadPictureField(std::string_view picture, std::string_view text, char letter, int& value,
                      int empty_value, int initial_value) {
  value = initial_value;
  const char upper = UpCaseChar(letter);
  const size_t start = std::min(picture.find(letter), picture.find(upper));
  if (start == std::string_view::npos || text.size() != picture.size()) return;
  std::string collected;
  size_t width = 0;
  for (size_t pos = start; pos < picture.size() && UpCaseChar(picture[pos]) == upper; ++pos) {
    ++width;
    if (text[pos] != ' ') collected += text[pos];
  }
  if (collected.empty()) {
    value = empty_value;
    return;
  }
  if (letter == 'n') {
    const int month = MonthByName(collected, width);
    value = month == 0 ? -1 : month;
    return;
  }
  // A leading '+' is a valid sign; from_chars only knows '-'.
  std::string_view digits = collected;
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  int parsed = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  value = (ec == std::errc() && ptr == digits.data() + digits.size()) ? parsed : -1;
}

bool ParseDateParts(std::string_view picture, std::string_view text, int& day, int& month,
                    int& year) {
  picture = Cut(picture);
  text = Cut(text);
  ReadPictureField(picture, text, 'n', month, -1, 0);
  if (month == 0) ReadPictureField(picture, text, 'm', month, -1, DefaultMonth());
  ReadPictureField(picture, text, 'd', day, -1, 1);
  ReadPictureField(picture, text, 'y', year, -1, DefaultYear());
  return IsValidDate(day, month, year);
}

DayNumber ParseDate(std::string_view picture, std::string_view text) {
  int day;
  int month;
  int year;
  if (!ParseDateParts(Cut(picture), Cut(text), day, month, year)) return kNoDate;
  return DateToDayNumber(day, month, year);
}

}  // namespace talvek

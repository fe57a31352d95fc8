#include "calendar/date_picture.h"

#include <charconv>

#include "calendar/text_utils.h"

namespace talvek {
namespace {

std::string_view Cut(std::string_view text) {
  return text.substr(0, kMaxPictureLength);
}

// The first run of the letter in the picture, a lower-case run before an upper-case one;
// false when there is none.
bool FindField(std::string_view picture, char letter, size_t& start, size_t& end) {
  const char upper = UpCaseChar(letter);
  start = picture.find(letter);
  if (start == std::string_view::npos) start = picture.find(upper);
  if (start == std::string_view::npos) return false;
  end = start + 1;
  while (end < picture.size() && UpCaseChar(picture[end]) == upper) ++end;
  return true;
}

bool IsLower(char c) {
  return static_cast<unsigned char>(c) >= 'a';
}

void WriteField(std::string& picture, char letter, int value) {
  size_t start = 0;
  size_t end = 0;
  if (!FindField(picture, letter, start, end)) return;
  const std::string digits = std::to_string(value);
  size_t src = digits.size();
  for (size_t pos = end; pos > start;) {
    --pos;
    if (src > 0) {
      picture[pos] = digits[--src];
    } else {
      picture[pos] = IsLower(picture[pos]) ? '0' : ' ';
    }
  }
}

// The number in the letter's field; -1 when the field is missing, blank or no number.
int ReadField(std::string_view picture, std::string_view text, char letter) {
  size_t start = 0;
  size_t end = 0;
  if (!FindField(picture, letter, start, end)) return -1;
  std::string collected;
  for (size_t pos = start; pos < end; ++pos) {
    if (text[pos] != ' ') collected += text[pos];
  }
  // A leading '+' is a valid sign; from_chars only knows '-'.
  std::string_view digits = collected;
  if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() ? value : -1;
}

}  // namespace

std::string FormatDateParts(std::string_view picture, int day, int month, int year) {
  std::string result(Cut(picture));
  WriteField(result, 'm', month);
  WriteField(result, 'd', day);
  WriteField(result, 'y', ExpandYear(year));
  return result;
}

std::string FormatDate(std::string_view picture, DayNumber n) {
  if (n == kNoDate) {
    std::string result(Cut(picture));
    for (char& c : result) {
      const char upper = UpCaseChar(c);
      if (upper == 'D' || upper == 'M' || upper == 'Y') c = ' ';
    }
    return result;
  }
  int day;
  int month;
  int year;
  DayNumberToDate(n, day, month, year);
  return FormatDateParts(picture, day, month, year);
}

DayNumber ParseDate(std::string_view picture, std::string_view text) {
  picture = Cut(picture);
  text = Cut(text);
  if (text.size() != picture.size()) return kNoDate;
  return DateToDayNumber(ReadField(picture, text, 'd'), ReadField(picture, text, 'm'),
                         ReadField(picture, text, 'y'));
}

}  // namespace talvek

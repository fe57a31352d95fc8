#include "calendar/date_picture.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

TEST(DatePictureTest, Formats) {
  struct Case {
    const char* picture;
    int day, month, year;
    const char* expected;
  };
  const Case cases[] = {
      {"dd-mm-yyyy", 5, 3, 1995, "05-03-1995"},
      {"dd-mm-yyyy", 1, 1, 2000, "01-01-2000"},
      {"DD-MM-YY", 5, 3, 1995, " 5- 3-95"},  // upper-case fields fill with blanks
      {"mm/dd/yy", 5, 3, 1995, "03/05/95"},
      {"dDD-yy", 5, 3, 1995, "0 5-95"},       // the fill by the case of each position
      {"dd-mm-yyyy", 0, 0, 0, "00-00-2000"},  // not validated; year 0 expands
      {"yyyy", 1, 1, 5, "2005"},
      {"dd.mm.yyyy", 1, 1, 87, "01.01.1987"},
      {"dd-dd", 7, 1, 1995, "07-dd"},  // only the first run of a letter is a field
      {"Dd", 7, 1, 1995, "D7"},        // the lower-case run wins, even when later
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateParts(c.picture, c.day, c.month, c.year), c.expected) << c.picture;
  }
  EXPECT_EQ(FormatDate("dd-mm-yyyy", DateToDayNumber(5, 3, 1995)), "05-03-1995");
  EXPECT_EQ(FormatDate("dd-mm-yyyy", -1), "  -  -    ");
  EXPECT_EQ(FormatDate(std::string(50, 'd'), DateToDayNumber(5, 3, 1995)).size(), 40u);
}

TEST(DatePictureTest, Parses) {
  struct Case {
    const char* picture;
    const char* text;
    int day, month, year;  // day 0: -1 expected
  };
  const Case cases[] = {
      {"dd-mm-yy", "14-10-94", 14, 10, 1994},
      {"dd-mm-yy", "01-01-00", 1, 1, 2000},
      {"dd-mm-yy", "01-01-79", 1, 1, 2079},
      {"dd-mm-yy", "01-01-80", 1, 1, 1980},
      {"dd-mm-yy", " 5- 3-95", 5, 3, 1995},
      {"dd-mm-yy", "05.03.95", 5, 3, 1995},  // only the fields' positions count
      {"dd-mm-yy", "+1-10-94", 1, 10, 1994},
      {"dd-mm-yyyy", "14-10-1994", 14, 10, 1994},
      {"dd-mm-yyyy", "29-02-2000", 29, 2, 2000},
      {"dd-mm-yy", "5-3-95", 0, 0, 0},  // another length than the picture's
      {"dd-mm-yy", "14-10-1994", 0, 0, 0},
      {"dd-mm", "14-10", 0, 0, 0},  // no year field
      {"dd-mm-yy", "31-02-95", 0, 0, 0},
      {"dd-mm-yy", "  -03-95", 0, 0, 0},
      {"dd-mm-yy", "0x-03-95", 0, 0, 0},
      {"dd-mm-yy", "-5-03-95", 0, 0, 0},
      {"dd-mm-yy", "+ -03-95", 0, 0, 0},
      {"dd-mm-yy", "14-13-94", 0, 0, 0},
      {"dd-mm-yyyy", "29-02-1900", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const DayNumber expected = c.day == 0 ? -1 : DateToDayNumber(c.day, c.month, c.year);
    EXPECT_EQ(ParseDate(c.picture, c.text), expected) << c.picture << " " << c.text;
  }
}

}  // namespace
}  // namespace talvek

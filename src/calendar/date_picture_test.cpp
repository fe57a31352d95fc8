#include "calendar/date_picture.h"

#include <gtest/gtest.h>

#include "testing/fixed_clock.h"

namespace talvek {
namespace {

class DatePictureTest : public ::testing::Test {
 protected:
  // Parsing defaults come from the start-up date.
  void SetUp() override { InitCalendar(FixedClock({17, 6, 2026})); }
};

TEST_F(DatePictureTest, Formats) {
  struct Case {
    const char* picture;
    int day, month, year;
    const char* expected;
  };
  const Case cases[] = {
      {"dd-mm-yyyy", 5, 3, 1995, "05-03-1995"},
      {"dd-mm-yyyy", 1, 1, 2000, "01-01-2000"},
      {"DD-MM-YY", 5, 3, 1995, " 5- 3-95"},
      {"mm/dd/yy", 5, 3, 1995, "03/05/95"},
      {"nnn d, yyyy (www)", 5, 3, 1995, "Mar 5, 1995 (Sun)"},
      {"NNNNNNNNN", 5, 3, 1995, "MARCH    "},
      {"NNNNNNNNN Www", 5, 3, 1995, "MARCH     WSu"},
      {"dd-mm-yyyy", 0, 0, 0, "00-00-2000"},  // not validated; year 0 expands
      {"dd-mm-yy www", 31, 2, 95, "31-02-95    "},
      {"yyyy", 1, 1, 5, "2005"},
      {"dd.mm.yyyy", 1, 1, 87, "01.01.1987"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateParts(c.picture, c.day, c.month, c.year), c.expected) << c.picture;
  }
  EXPECT_EQ(FormatDate("dd-mm-yyyy", DateToDayNumber(5, 3, 1995)), "05-03-1995");
  EXPECT_EQ(FormatDate("dd-mm-yyyy", -1), "  -  -    ");
  EXPECT_EQ(FormatDate(std::string(50, 'd'), DateToDayNumber(5, 3, 1995)).size(), 40u);
}

TEST_F(DatePictureTest, Parses) {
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
      {"dd-mm-yy", "05-03-95", 5, 3, 1995},
      {"dd-mm-yy", " 5- 3-95", 5, 3, 1995},
      {"dd-mm-yy", "05.03.95", 5, 3, 1995},
      {"dd-mm-yyyy", "14-10-1994", 14, 10, 1994},
      {"dd-mm-yyyy", "29-02-2000", 29, 2, 2000},
      {"dd nnn yy", "05 mar 95", 5, 3, 1995},
      {"dd nnn yy", "05 MAR 95", 5, 3, 1995},
      // A text of another length keeps every default: day 1 of the start-up month.
      {"dd-mm-yy", "5-3-95", 1, 6, 2026},
      {"dd-mm-yy", "14-10-1994", 1, 6, 2026},
      {"yyyy", "1995", 1, 6, 1995},
      {"dd-mm-yy", "31-02-95", 0, 0, 0},
      {"dd-mm-yy", "  -03-95", 0, 0, 0},
      {"dd-mm-yy", "0x-03-95", 0, 0, 0},
      {"dd-mm-yy", "-5-03-95", 0, 0, 0},
      {"dd-mm-yy", "14-13-94", 0, 0, 0},
      {"dd nnn yy", "05 xyz 95", 0, 0, 0},
      {"dd-mm-yyyy", "29-02-1900", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const DayNumber expected = c.day == 0 ? -1 : DateToDayNumber(c.day, c.month, c.year);
    EXPECT_EQ(ParseDate(c.picture, c.text), expected) << c.picture << " " << c.text;
  }
}

TEST_F(DatePictureTest, ParseDatePartsKeepsTheYearAsRead) {
  int day, month, year;
  ASSERT_TRUE(ParseDateParts("dd-mm-yy", "14-10-94", day, month, year));
  EXPECT_EQ(year, 94);
  EXPECT_FALSE(ParseDateParts("dd-mm-yy", "14-10-9x", day, month, year));
  EXPECT_EQ(year, -1);
}

TEST_F(DatePictureTest, MonthByNameMatchesTheFieldWidth) {
  EXPECT_EQ(MonthByName("mar", 3), 3);
  EXPECT_EQ(MonthByName("MAY", 3), 5);
  EXPECT_EQ(MonthByName("May", 4), 5);  // "May " is exactly as short
  EXPECT_EQ(MonthByName("Ma", 3), 0);
  EXPECT_EQ(MonthByName("september", 9), 9);
  EXPECT_EQ(MonthByName("x", 1), 0);
  EXPECT_EQ(MonthByName("j", 1), 1);  // the first month that fits
}

TEST_F(DatePictureTest, FieldsAreFoundOnlyOnce) {
  std::string picture = "dd-dd";
  WritePictureField(picture, 'd', 7);
  EXPECT_EQ(picture, "07-dd");
  picture = "Dd";
  WritePictureField(picture, 'd', 7);  // the lower-case run wins, even when later
  EXPECT_EQ(picture, "D7");
  picture = "a/b/c";
  ReplacePictureLetter(picture, '/', '-');
  EXPECT_EQ(picture, "a-b-c");
}

}  // namespace
}  // namespace talvek

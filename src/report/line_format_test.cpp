#include "report/line_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace talvek {
namespace {

TEST(LineFormatTest, TenthsPercentRoundsHalvesUp) {
  const struct {
    int64_t part, total;
    int32_t tenths;
    const char* printed;
  } cases[] = {
      {1, 3, 333, " 33.3"},  {2, 3, 667, " 66.7"},  {1, 8, 125, " 12.5"},      {1, 16, 63, "  6.3"},
      {5, 1000, 5, "  0.5"}, {1, 1000, 1, "  0.1"}, {999, 1000, 999, " 99.9"}, {0, 7, 0, "  0.0"},
      {7, 7, 1000, "100.0"}, {5, 0, 0, "  0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TenthsPercent(c.part, c.total), c.tenths) << c.part << "/" << c.total;
    std::string field = FormatLine("%4d", {int64_t{c.tenths}});
    InsertDecimalPoint(field, 4);
    EXPECT_EQ(field, c.printed);
  }
  // Totals beyond 32 bits.
  EXPECT_EQ(TenthsPercent(int64_t{1} << 40, int64_t{1} << 41), 500);
}

TEST(LineFormatTest, FieldsAreFilledOrCut) {
  EXPECT_EQ(FormatLine("%5d|%-5d|%d", {int64_t{42}, int64_t{42}, int64_t{-42}}), "   42|42   |-42");
  EXPECT_EQ(FormatLine("%5d", {int64_t{123456}}), "23456");
  EXPECT_EQ(FormatLine("%9d", {int64_t{1234567890}}), "234567890");
  EXPECT_EQ(FormatLine("%-3s|%3s|%s", {std::string_view("abcdef"), std::string_view("abcdef"),
                                       std::string_view("x")}),
            "abc|def|x");
  EXPECT_EQ(FormatLine("100% sure", {}), "100% sure");
  // Formats whose every directive has a width: the line is laid out before the values go in.
  const struct {
    const char* format;
    std::vector<FormatArg> args;
    const char* line;
  } fixed[] = {
      {"%5d|%-5d|%3d", {int64_t{42}, int64_t{-42}, int64_t{-12345}}, "   42|-42  |345"},
      {"%3d|%3d|%4d", {int64_t{-7}, int64_t{-100}, int64_t{0}}, " -7|100|   0"},
      {"%-2d|%2d", {int64_t{-123}, int64_t{100}}, "-1|00"},
      {"%20d|%19d", {INT64_MIN, INT64_MIN}, "-9223372036854775808|9223372036854775808"},
      {"%-3s|%3s|%2s|%-4s|%0s.",
       {std::string_view("abcdef"), std::string_view("abcdef"), std::string_view("x"),
        std::string_view("yz"), std::string_view("gone")},
       "abc|def| x|yz  |."},
      {"%4d Total", {int64_t{12}}, "  12 Total"},
      {"[%3d|%3d]", {int64_t{1}}, "[  1|%3d]"},  // values run out
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : fixed) {
      EXPECT_EQ(FormatLine(c.format, std::span<const FormatArg>(c.args)), c.line) << c.format;
    }
  }
}

TEST(LineFormatTest, WhatIsNoDirectiveIsCopied) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* line;
  };
  const Case cases[] = {
      {"%", {int64_t{1}}, "%"},
      {"%-", {int64_t{1}}, "%-"},
      {"%5", {int64_t{1}}, "%5"},
      {"%%d", {int64_t{7}}, "%7"},
      {"%x%d", {int64_t{7}}, "%x7"},
      {"%d %-4s|%3d", {int64_t{1}}, "1 %-4s|%3d"},  // values run out
      {"a%3dz%-2sq", {int64_t{5}, std::string_view("w")}, "a  5zw q"},
      {"%3d%3d%3d", {int64_t{1}, int64_t{2}, int64_t{3}}, "  1  2  3"},
  };
  // Each twice: a format is parsed once and then reused.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(FormatLine(c.format, std::span<const FormatArg>(c.args)), c.line) << c.format;
    }
  }
}

TEST(LineFormatTest, AddressText) {
  EXPECT_EQ(AddressText(NodeAddress(1, 234, 56, 0)), "1:234/56");
  EXPECT_EQ(AddressText(NodeAddress(1, 234, 56, 7)), "1:234/56.7");
  EXPECT_EQ(AddressText(NodeAddress(65535, 65535, 65535, 65535)), "65535:65535/65535.65535");
}

// The line WriteStatLine adds to a report, without its line end.
std::string StatLine(std::string_view format, std::initializer_list<FormatArg> labels,
                     const std::array<Share, 4>& shares) {
  ReportText file;
  WriteStatLine(file, format, labels, shares);
  EXPECT_EQ(file.text().substr(file.text().size() - 2), "\r\n");
  return file.text().substr(0, file.text().size() - 2);
}

TEST(LineFormatTest, StatLines) {
  const std::string area = StatLine(kAreaLineFormat, {std::string_view("NEWFILES")},
                                    {{{1, 8}, {617, 1234}, {5, 40}, {3085, 5000}}});
  EXPECT_EQ(area, "     NEWFILES         1  12.5       617k  50.0     5  12.5      3085k  61.7");
  const std::string total = StatLine(kTotalLineFormat, {int64_t{3}, std::string_view("Total")},
                                     {{{8, 8}, {1234, 1234}, {40, 40}, {5000, 5000}}});
  EXPECT_EQ(total, "   3 Total            8 100.0      1234k 100.0    40 100.0      5000k 100.0");
  const std::string no_exports = StatLine(kTotalLineFormat, {int64_t{1}, std::string_view("Total")},
                                          {{{8, 8}, {1234, 1234}, {0, 0}, {0, 0}}});
  EXPECT_EQ(no_exports.substr(47), "    0   0.0         0k   0.0");
  const std::string point = StatLine(kSystemLineFormat, {std::string_view("1:234/56.7")},
                                     {{{2, 8}, {0, 1234}, {0, 0}, {0, 0}}});
  EXPECT_EQ(point, "1:234/56.7            2  25.0         0k   0.0     0   0.0         0k   0.0");
  const std::string wide =
      StatLine(kSystemLineFormat, {std::string_view("65535:65535/65535.65535")},
               {{{123456, 123456}, {1234567890, 1234567890}, {0, 0}, {0, 0}}});
  EXPECT_EQ(wide, "65535:65535/65535 23456 100.0 234567890k 100.0     0   0.0         0k   0.0");
  for (const std::string& line : {area, total, no_exports, point, wide}) {
    EXPECT_EQ(line.size(), 75u);
  }
}

TEST(LineFormatTest, HeadingsAlignWithTheColumns) {
  EXPECT_EQ(kAreaHeading.size(), 53u);
  EXPECT_EQ(kSystemHeading.size(), 53u);
  EXPECT_EQ(kColumnHeading.size(), 73u);
  EXPECT_EQ(kRuler, std::string(75, '-'));
  EXPECT_EQ(kColumnHeading.find("Count"), 18u);
  for (size_t column : {27, 44, 56, 73}) EXPECT_EQ(kColumnHeading[column - 1], '%') << column;
}

}  // namespace
}  // namespace talvek

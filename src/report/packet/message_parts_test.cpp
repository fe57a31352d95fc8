#include "report/packet/message_parts.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

using Parts = std::vector<std::string>;

TEST(MessagePartsTest, CutsAtLineEndsWithinTheSize) {
  const struct {
    const char* name;
    std::string report;
    size_t size;
    Parts parts;
  } cases[] = {
      // "abc\r" + "defg\r" is 9 bytes
      {"exactly the size", "abc\r\ndefg\r\n", 9, {"abc\rdefg\r"}},
      {"one byte over", "abc\r\ndefg\r\n", 8, {"abc\r", "defg\r"}},
      {"line feeds alone", "abc\ndefg\n", 9, {"abc\rdefg\r"}},
      {"no last line end", "abc\r\ndefg", 9, {"abc\rdefg\r"}},
      {"empty lines kept", "a\r\n\r\nb\r\n", 4, {"a\r\r", "b\r"}},
      {"empty report", "", 9, {""}},
      // a line of 10 bytes in parts of 4: three pieces of 3 and the last byte
      {"line longer than the size",
       "x\r\n0123456789\r\ny\r\n",
       4,
       {"x\r", "012\r", "345\r", "678\r", "9\ry\r"}},
      {"line one byte too long", "abcd\r\n", 4, {"abc\r", "d\r"}},
      {"line that just fits", "abc\r\nd\r\n", 4, {"abc\r", "d\r"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitIntoParts(c.report, c.size), c.parts) << c.name;
}

TEST(MessagePartsTest, PartsJoinedAreTheReportsLines) {
  std::string report;
  for (int i = 0; i < 500; ++i) report += "line " + std::to_string(i * 7919 % 1000) + "\r\n";
  std::string joined;
  for (const std::string& part : SplitIntoParts(report, 100)) {
    EXPECT_LE(part.size(), 100u);
    EXPECT_EQ(part.back(), '\r');
    joined += part;
  }
  std::string expected = report;
  for (size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos;)
    expected.erase(at + 1, 1);
  EXPECT_EQ(joined, expected);
}

TEST(MessagePartsTest, SubjectIsCutToFitItsPartNumber) {
  const std::string seventy_one(71, 's');
  EXPECT_EQ(PartSubject("Traffic", 1, 1, 71), "Traffic");
  EXPECT_EQ(PartSubject(seventy_one + "x", 1, 1, 71), seventy_one);
  EXPECT_EQ(PartSubject("Traffic", 2, 3, 71), "Traffic (2/3)");
  EXPECT_EQ(PartSubject(seventy_one, 12, 27, 71), std::string(63, 's') + " (12/27)");
  EXPECT_EQ(PartSubject(std::string(63, 's'), 9, 10, 71), std::string(63, 's') + " (9/10)");
}

}  // namespace
}  // namespace talvek

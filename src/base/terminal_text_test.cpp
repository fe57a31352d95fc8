#include "base/terminal_text.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

TEST(TerminalTextTest, ControlCodesAreShownNeverSent) {
  const struct {
    std::string_view bytes;
    std::string_view utf8;
    std::string_view other;  // a terminal of an unknown code page
  } cases[] = {
      {"\x1b[2J", "\xe2\x86\x90[2J", "?[2J"},  // ESC: a left arrow
      {"A\x01\x07\x7f", "A\xe2\x98\xba\xe2\x80\xa2\xe2\x8c\x82", "A???"},
      {std::string_view("\0X", 2), " X", "?X"},            // NUL: a blank glyph
      {"\xfe Title", "\xe2\x96\xa0 Title", "\xfe Title"},  // the title's small square
      {"\x80\x9b\xff", "\xc3\x87\xc2\xa2\xc2\xa0", "\x80\x9b\xff"},
      {"plain 0-9 ~", "plain 0-9 ~", "plain 0-9 ~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalText(c.bytes, TerminalCharset::kUtf8, LineEnds::kShown), c.utf8);
    EXPECT_EQ(TerminalText(c.bytes, TerminalCharset::kBytes, LineEnds::kShown), c.other);
  }
}

TEST(TerminalTextTest, LineEndsOfAReportPassButNotWithinIt) {
  // CR LF pairs and the LF that ends a JSON line pass; a lone CR or LF would move the cursor.
  const std::string_view report = "a\r\nb\rc\nd\r\n\n";
  EXPECT_EQ(TerminalText(report, TerminalCharset::kUtf8, LineEnds::kKept),
            "a\r\nb\xe2\x99\xaa"
            "c\xe2\x97\x99"
            "d\r\n\n");
  EXPECT_EQ(TerminalText(report, TerminalCharset::kBytes, LineEnds::kKept), "a\r\nb?c?d\r\n\n");
  EXPECT_EQ(TerminalText("x\r\n", TerminalCharset::kBytes, LineEnds::kShown), "x??");
}

}  // namespace
}  // namespace talvek

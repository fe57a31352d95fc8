#include "allfix/short_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvek {
namespace {

TEST(ShortNameTest, OnlyTheNameOfAFieldCounts) {
  // Every length byte, with the rest of the field and what follows it full of other bytes.
  for (int length = 0; length < 256; ++length) {
    uint8_t field[16];
    for (uint8_t& b : field) b = 0xA5;
    field[0] = static_cast<uint8_t>(length);
    for (int i = 1; i <= 12 && i <= length; ++i) field[i] = static_cast<uint8_t>('A' + i);
    ShortName name;
    name.Decode(field);
    const std::string expected = std::string("BCDEFGHIJKLM").substr(0, std::min(length, 12));
    EXPECT_EQ(name.str(), expected) << length;
    EXPECT_TRUE(name == ShortName(expected)) << length;
    EXPECT_EQ(name.Hash(), ShortName(expected).Hash()) << length;
  }
}

TEST(ShortNameTest, SortKeysKeepTheOrderOfTheNamesBytes) {
  // Unsigned bytes, a prefix first, the last of 12 characters counted, a zero byte a byte.
  const std::vector<std::string> names = {"",
                                          std::string(1, '\0'),
                                          "A",
                                          "A\xFF",
                                          "AB",
                                          "ABCDEFGHIJK",
                                          "ABCDEFGHIJKL",
                                          "ABCDEFGHIJKM",
                                          "ABCDEFGH\x80",
                                          "B",
                                          "Z",
                                          "\x80",
                                          "\xFF\xFF"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      EXPECT_EQ(ShortName(a).SortKey() < ShortName(b).SortKey(), a < b) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace talvek

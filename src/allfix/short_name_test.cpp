#include "allfix/short_name.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace talvek

#include "report/address_text.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

TEST(AddressTextTest, NodesAndPoints) {
  const struct {
    NodeAddress address;
    std::string_view text;
  } cases[] = {
      {NodeAddress(1, 234, 56, 0), "1:234/56"},
      {NodeAddress(1, 234, 56, 7), "1:234/56.7"},
      {NodeAddress(0, 0, 0, 0), "0:0/0"},
      {NodeAddress(21, 1234, 5678, 12345), "21:1234/5678.12345"},
      {NodeAddress(65535, 65535, 65535, 65535), "65535:65535/65535.65535"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string_view(AddressText(c.address)), c.text);
}

TEST(AddressTextTest, ACopyKeepsItsText) {
  const AddressText original(NodeAddress(2, 5020, 52, 0));
  const AddressText copy = original;
  EXPECT_EQ(std::string_view(copy), "2:5020/52");
  EXPECT_NE(std::string_view(copy).data(), std::string_view(original).data());
}

}  // namespace
}  // namespace talvek

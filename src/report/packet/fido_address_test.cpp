#include "report/packet/fido_address.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

TEST(FidoAddressTest, ReadsFourDimensionsAndRefusesTheRest) {
  const struct {
    const char* text;
    std::optional<FidoAddress> address;
  } cases[] = {
      {"2:5020/52", FidoAddress{2, 5020, 52, 0}},
      {"2:5020/52.3", FidoAddress{2, 5020, 52, 3}},
      {"65535:65535/65535.65535", FidoAddress{65535, 65535, 65535, 65535}},
      {"1:0/0", FidoAddress{1, 0, 0, 0}},
      {"0:5020/52", std::nullopt},  // no zone 0
      {"2:5020/65536", std::nullopt},
      {"2:5020", std::nullopt},
      {"2:5020/52.", std::nullopt},
      {"2:5020/52.3.4", std::nullopt},
      {"2:5020/52@fidonet", std::nullopt},
      {" 2:5020/52", std::nullopt},
      {"2:-1/52", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFidoAddress(c.text), c.address) << c.text;
}

TEST(FidoAddressTest, WritesThePointOnlyWhenThereIsOne) {
  EXPECT_EQ(FidoAddressText({2, 5020, 52, 0}), "2:5020/52");
  EXPECT_EQ(FidoAddressText({2, 5020, 52, 7}), "2:5020/52.7");
  EXPECT_EQ(NetNodeText({2, 5020, 52, 7}), "5020/52");
}

}  // namespace
}  // namespace talvek

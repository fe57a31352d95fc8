#include "testing/json_value.h"

#include <gtest/gtest.h>

#include <string>

namespace talvek {
namespace {

// The tests take what this reader accepts for valid JSON: it must refuse what is not.
TEST(JsonValueTest, RefusesWhatIsNoJson) {
  const std::string refused[] = {
      "",
      "{",
      "{\"a\":1,}",
      "[1,]",
      "[1 2]",
      "{\"a\" 1}",
      "{a:1}",
      "{\"a\":1,\"a\":2}",
      "01",
      "1.",
      ".5",
      "+1",
      "1e",
      "-",
      "NaN",
      "Infinity",
      "nul",
      "\"a",
      "\"\\x41\"",
      "\"\\u00G1\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"tab\there\"",
      std::string("\"nul\0\"", 6),
      "\"\x80\"",
      "\"\xC3\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xFE\"",
      "{} {}",
      "1\n2",
      std::string(100, '['),
  };
  for (const std::string& text : refused) {
    std::string error;
    EXPECT_FALSE(JsonValue::Parse(text, error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(JsonValueTest, ReadsWhatIsJson) {
  std::string error;
  const auto value = JsonValue::Parse(
      " {\"n\": -12.5e+3, \"i\": 9223372036854775807, \"s\": \"\\u00e9\\u20ac\\ud83d\\ude00"
      "\\\"\\\\\\/\\b\\f\\n\\r\\t\xC3\xA9\", \"a\": [true, false, null, {}, []]}\r\n",
      error);
  ASSERT_TRUE(value.has_value()) << error;
  EXPECT_EQ((*value)["n"].text(), "-12.5e+3");
  EXPECT_FALSE((*value)["n"].Integer().has_value());
  EXPECT_EQ((*value)["i"].Integer(), INT64_MAX);
  EXPECT_EQ((*value)["s"].text(), "\xE9\xE2\x82\xAC\xF0\x9F\x98\x80\"\\/\b\f\n\r\t\xE9");
  const auto& items = (*value)["a"].items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0].boolean());
  EXPECT_EQ(items[1].kind(), JsonValue::Kind::kBool);
  EXPECT_TRUE(items[2].IsNull());
  EXPECT_EQ(items[3].kind(), JsonValue::Kind::kObject);
  EXPECT_EQ(items[4].kind(), JsonValue::Kind::kArray);
  EXPECT_FALSE(value->Has("missing"));
}

}  // namespace
}  // namespace talvek

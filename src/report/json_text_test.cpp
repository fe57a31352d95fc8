#include "report/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "testing/json_value.h"

namespace talvek {
namespace {

// The one value of a line, parsed back; fails the test when the line is no valid JSON.
JsonValue ParseLine(const std::string& line) {
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, ended by LF";
  std::string error;
  const auto value = JsonValue::Parse(line, error);
  EXPECT_TRUE(value.has_value()) << error << "\n" << line;
  return value.value_or(JsonValue());
}

std::string StringLine(std::string_view bytes) {
  JsonText json;
  json.String(bytes);
  return json.TakeLine();
}

TEST(JsonTextTest, StringsAreWrittenInAsciiWithEscapes) {
  const struct {
    std::string bytes;
    std::string written;
  } cases[] = {
      {"NEWFILES", "\"NEWFILES\""},
      {"", "\"\""},
      {"A\"B\\C/D", "\"A\\\"B\\\\C/D\""},
      {std::string("\0X", 2), "\"\\u0000X\""},
      {"\t\r\n\x1F", "\"\\u0009\\u000d\\u000a\\u001f\""},
      {"\x7F", "\"\\u007f\""},
      {"\x80\xFE\xFF", "\"\\u0080\\u00fe\\u00ff\""},
      {"\xC3\xA9", "\"\\u00c3\\u00a9\""},  // UTF-8 is bytes like any other
      {"ABC\x8E\x8F", "\"ABC\\u008e\\u008f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(StringLine(c.bytes), c.written + "\n") << c.written;
}

// Each control byte takes six characters: a name of them needs six times its length, in a
// value as in the label of a row.
TEST(JsonTextTest, LongStringsOfEscapesGetTheirRoom) {
  std::string escaped;
  for (int i = 0; i < 1000; ++i) escaped += "\\u0001";
  const std::string bytes(1000, '\x01');
  EXPECT_EQ(StringLine(bytes), "\"" + escaped + "\"\n");
  JsonText json;
  json.BeginArray();
  json.String("first");
  {
    JsonText::Row row(json, bytes.size(), 1);
    row.Label(bytes);
    row.Integer(7);
  }
  json.EndArray();
  EXPECT_EQ(json.TakeLine(), "[\"first\",[\"" + escaped + "\",7]]\n");
}

TEST(JsonTextTest, EveryByteComesBackAsItWas) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& bytes : {all, std::string(all.rbegin(), all.rend()), all + all}) {
    const std::string line = StringLine(bytes);
    for (const char c : line) {
      ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << static_cast<int>(c);
    }
    const JsonValue value = ParseLine(line);
    ASSERT_EQ(value.kind(), JsonValue::Kind::kString);
    EXPECT_EQ(value.text(), bytes);
  }
}

TEST(JsonTextTest, NumbersAsTheTextShowsThem) {
  const struct {
    int32_t tenths;
    const char* written;
  } shares[] = {
      {0, "0.0"},    {5, "0.5"},        {10, "1.0"},
      {333, "33.3"}, {1000, "100.0"},   {12345, "1234.5"},
      {-5, "-0.5"},  {-1000, "-100.0"}, {std::numeric_limits<int32_t>::min(), "-214748364.8"},
  };
  for (const auto& c : shares) {
    JsonText json;
    json.Tenths(c.tenths);
    const std::string line = json.TakeLine();
    EXPECT_EQ(line, std::string(c.written) + "\n");
    EXPECT_EQ(ParseLine(line).text(), c.written);
  }
  for (const int64_t value :
       {int64_t{0}, int64_t{-1}, int64_t{5033164800}, std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min()}) {
    JsonText json;
    json.Integer(value);
    EXPECT_EQ(ParseLine(json.TakeLine()).Integer(), value);
  }
}

TEST(JsonTextTest, SeparatorsBetweenMembersAndItems) {
  JsonText json;
  json.BeginObject();
  json.Key("a");
  json.BeginArray();
  json.EndArray();
  json.Key("b");
  json.BeginArray();
  json.Integer(1);
  json.BeginObject();
  json.EndObject();
  json.Null();
  json.BeginArray();
  json.String("x");
  json.Tenths(5);
  json.EndArray();
  json.EndArray();
  json.Key("c");
  json.BeginObject();
  json.Key("d");
  json.Null();
  json.Key("e");
  json.Integer(2);
  json.EndObject();
  json.EndObject();
  const std::string line = json.TakeLine();
  EXPECT_EQ(line, "{\"a\":[],\"b\":[1,{},null,[\"x\",0.5]],\"c\":{\"d\":null,\"e\":2}}\n");
  const JsonValue value = ParseLine(line);
  EXPECT_EQ(value["b"].items().size(), 4u);
  EXPECT_EQ(value["c"]["e"].Integer(), 2);
}

// Many rows, written whole and to a sink: the same text, the sink's in pieces that each end
// after a value.
TEST(JsonTextTest, ATextInPiecesIsTheWholeText) {
  struct Pieces : DocumentSink {
    void Write(std::string_view piece) override { pieces.emplace_back(piece); }
    std::vector<std::string> pieces;
  } sink;
  const auto compose = [](JsonText& json) {
    json.BeginObject();
    json.Key("rows");
    json.BeginArray();
    for (int64_t i = 0; i < 40000; ++i) {
      JsonText::Row row(json, 8, 2);
      row.Label("ROW" + std::to_string(i));
      row.Integer(i * 1234567);
      row.Tenths(static_cast<int32_t>(i % 1001));
    }
    json.EndArray();
    json.EndObject();
  };
  JsonText whole;
  compose(whole);
  JsonText streamed(sink);
  compose(streamed);
  streamed.FinishLine();
  ASSERT_GT(sink.pieces.size(), 2u);
  std::string joined;
  for (const std::string& piece : sink.pieces) {
    EXPECT_TRUE(piece.back() == ']' || piece.back() == '\n') << piece.substr(piece.size() - 20);
    joined += piece;
  }
  EXPECT_EQ(joined, whole.TakeLine());
  EXPECT_EQ(ParseLine(joined)["rows"].items().size(), 40000u);
}

}  // namespace
}  // namespace talvek

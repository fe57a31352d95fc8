#include "report/json_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/json_value.h"

namespace talvek {
namespace {

template <typename Write>
JsonValue Written(Write write) {
  JsonText json;
  write(json);
  const std::string line = json.TakeLine();
  std::string error;
  const auto value = JsonValue::Parse(line, error);
  EXPECT_TRUE(value.has_value()) << error << "\n" << line;
  return value.value_or(JsonValue());
}

// A row of a table as "column=value" words, each value as written.
std::string Row(const JsonValue& table, size_t r) {
  const auto& columns = table["columns"].items();
  const auto& values = table["rows"].items().at(r).items();
  EXPECT_EQ(values.size(), columns.size());
  std::string text;
  for (size_t c = 0; c < columns.size() && c < values.size(); ++c) {
    text += columns[c].text() + "=" + (values[c].IsNull() ? "null" : values[c].text()) + " ";
  }
  return text;
}

// The members of an object the same way.
std::string Members(const JsonValue& object) {
  std::string text;
  for (const auto& [name, value] : object.members()) text += name + "=" + value.text() + " ";
  return text;
}

TEST(JsonWriterTest, AreaRowsWithTheirSharesAndBytes) {
  AreaTable table(8, 8);
  const auto add = [&table](const char* name, int64_t imports, int64_t kilobytes, int64_t bytes,
                            int64_t exports) {
    auto area = std::make_unique<AreaStat>(name);
    area->traffic =
        Flow::Of({imports, kilobytes, bytes}, {exports, exports * kilobytes, exports * bytes});
    table.Append(std::move(area));
  };
  add("B", 1, 0, 100, 0);     // a file of 100 bytes shows as 0k
  add("A", 2, 11, 11023, 3);  // ten 600-byte files and one of 1,023 bytes in the text are 11k
  add("QUIET", 0, 0, 0, 0);
  const JsonValue json =
      Written([&](JsonText& j) { WriteJsonStatTable(j, *AreaRowsOf(table, false)); });
  ASSERT_EQ(json["rows"].items().size(), 2u);
  EXPECT_EQ(Row(json, 0),
            "name=A import_count=2 import_count_share=66.7 import_kilobytes=11 "
            "import_kilobytes_share=100.0 import_bytes=11023 export_count=3 "
            "export_count_share=100.0 export_kilobytes=33 export_kilobytes_share=100.0 "
            "export_bytes=33069 ");
  EXPECT_EQ(Row(json, 1),
            "name=B import_count=1 import_count_share=33.3 import_kilobytes=0 "
            "import_kilobytes_share=0.0 import_bytes=100 export_count=0 export_count_share=0.0 "
            "export_kilobytes=0 export_kilobytes_share=0.0 export_bytes=0 ");
  EXPECT_EQ(Members(json["total"]),
            "areas=2 import_count=3 import_count_share=100.0 import_kilobytes=11 "
            "import_kilobytes_share=100.0 import_bytes=11123 export_count=3 "
            "export_count_share=100.0 export_kilobytes=33 export_kilobytes_share=100.0 "
            "export_bytes=33069 ");
}

TEST(JsonWriterTest, ATableThatTheTextLeavesOutIsEmpty) {
  const std::string zeros =
      "import_count=0 import_count_share=0.0 import_kilobytes=0 import_kilobytes_share=0.0 "
      "import_bytes=0 export_count=0 export_count_share=0.0 export_kilobytes=0 "
      "export_kilobytes_share=0.0 export_bytes=0 ";
  const JsonValue areas = Written([](JsonText& j) { WriteJsonStatTable(j, AreaRows{}); });
  EXPECT_TRUE(areas["rows"].items().empty());
  EXPECT_EQ(Members(areas["total"]), "areas=0 " + zeros);
  const JsonValue systems = Written([](JsonText& j) { WriteJsonStatTable(j, SystemRows{}); });
  EXPECT_TRUE(systems["rows"].items().empty());
  EXPECT_EQ(Members(systems["total"]), "systems=0 " + zeros);
  EXPECT_EQ(systems["columns"].items().size(), 15u);
}

TEST(JsonWriterTest, SystemsByAddressAndItsParts) {
  SystemTable table;
  for (const NodeAddress& address :
       {NodeAddress(2, 5020, 100, 7), NodeAddress(65535, 65535, 65535, 65535)}) {
    SystemStat stat(address);
    stat.traffic.exports = {1, 1, 1000};
    table.AddOrMerge(stat);
  }
  const JsonValue json = Written([&](JsonText& j) { WriteJsonStatTable(j, *SystemRowsOf(table)); });
  ASSERT_EQ(json["rows"].items().size(), 2u);
  const std::string figures =
      "import_count=0 import_count_share=0.0 import_kilobytes=0 import_kilobytes_share=0.0 "
      "import_bytes=0 export_count=1 export_count_share=50.0 export_kilobytes=1 "
      "export_kilobytes_share=50.0 export_bytes=1000 ";
  EXPECT_EQ(Row(json, 0), "address=2:5020/100.7 zone=2 net=5020 node=100 point=7 " + figures);
  EXPECT_EQ(
      Row(json, 1),
      "address=65535:65535/65535.65535 zone=65535 net=65535 node=65535 point=65535 " + figures);
  EXPECT_EQ(json["total"]["systems"].Integer(), 2);
}

TEST(JsonWriterTest, AreasWithoutTrafficWithTheirDaysOrNull) {
  const std::vector<NoTrafficRow> rows = {
      {"AMIGA", DateToDayNumber(3, 11, 1994), DateToDayNumber(21, 2, 1995)},
      {"ATARIST", 0, 0},
  };
  const JsonValue json = Written([&](JsonText& j) { WriteJsonNoTraffic(j, rows); });
  ASSERT_EQ(json["rows"].items().size(), 2u);
  EXPECT_EQ(Row(json, 0), "name=AMIGA first_import=1994-11-03 last_import=1995-02-21 ");
  EXPECT_EQ(Row(json, 1), "name=ATARIST first_import=null last_import=null ");
  EXPECT_EQ(Members(json["total"]), "areas=2 ");
  EXPECT_TRUE(Written([](JsonText& j) { WriteJsonNoTraffic(j, {}); })["rows"].items().empty());
}

}  // namespace
}  // namespace talvek

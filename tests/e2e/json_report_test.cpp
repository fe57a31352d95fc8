// The report for programs, from the built program: the sample data's as expected, each table's
// figures those of the text report row by row on generated histories, the exact bytes those of
// the history, names of any bytes, appended runs as JSON Lines (failed writes, a POSIX fault, in
// posix_fault_test.cpp); the links of both against a plain count of the history, and what --sort
// and --top choose. Every JSON a test here produces is validated against the schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "allfix_writer.h"
#include "calendar/day_number.h"
#include "driver/build_info.h"
#include "fixtures.h"
#include "run_talvek.h"
#include "testing/json_value.h"
#include "testing/temp_dir.h"

namespace talvek {
namespace {

namespace aw = allfix_writer;

// ---- the schema ------------------------------------------------------------------------------

// kElsewhere: this build does not validate (a Windows build, whose tests run under wine, cannot
// start the host's python3); the native build's tests do.
enum class Validation { kValid, kInvalid, kNoValidator, kElsewhere };

// Every line of text through the schema; messages holds what the validator said.
Validation Validate(const std::string& text, std::string& messages) {
  const std::string python = TALVEK_PYTHON3;
  if (python.empty()) {
    messages = "the native build's tests validate the JSON reports";
    return Validation::kElsewhere;
  }
  if (python.find("NOTFOUND") != std::string::npos) {
    messages = "python3 was not found when the tests were configured";
    return Validation::kNoValidator;
  }
  const TempDir dir;
  dir.Write("reports.jsonl", text);
  const RunResult r =
      RunProgram(python, {TALVEK_VALIDATOR, TALVEK_SCHEMA, dir.File("reports.jsonl")});
  messages = r.err;
  if (r.exit_code == 3) return Validation::kNoValidator;
  return r.exit_code == 0 ? Validation::kValid : Validation::kInvalid;
}

TEST(JsonSchemaTest, TheValidatorTakesAReportAndRefusesWhatTheSchemaForbids) {
  const RunResult r = RunTalvek({"-P" + NativePath(TALVEK_SAMPLE_DIR), "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string messages;
  const Validation valid = Validate(r.out, messages);
  if (valid == Validation::kElsewhere) GTEST_SKIP() << messages;
  if (valid == Validation::kNoValidator) {
    if (InContinuousIntegration()) FAIL() << "CI must validate the JSON reports: " << messages;
    GTEST_SKIP() << "no JSON Schema validator here (" << messages
                 << "); install python3-jsonschema to validate the reports";
  }
  EXPECT_EQ(valid, Validation::kValid) << messages;
  // Each of these a report could be turned into by a fault of the writer.
  const std::pair<std::string, std::string> faults[] = {
      {"\"import_count_share\":100.0", "\"import_count_share\":\"100.0\""},
      {",\"import_bytes\":", ",\"import_bites\":"},
      {"[\"1:234/56\",1,234,56,0", "[\"1:234/56\",1,234,56,-1"},
      {"\"first_day\":\"1980-01-01\"", "\"first_day\":\"01-01-1980\""},
      {"\"given\":null", "\"given\":\"\\u20ac\""},
      {"[\"ATARIST\",null,null]", "[\"ATARIST\",null,null,null]"},
      {"\"columns\":[\"name\",", "\"columns\":[\"label\","},
      {",0.0", ",NaN"},
      {"[\"AMIGA\"", "[\"AMI\tGA\""},
      {"\n", ""},
  };
  for (const auto& [from, to] : faults) {
    std::string broken = r.out;
    const size_t at = broken.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    broken.replace(at, from.size(), to);
    EXPECT_EQ(Validate(broken, messages), Validation::kInvalid) << to;
  }
}

// ---- the text report, read back ------------------------------------------------------------

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A line of a table: its label (or the count of a total line) and its eight figures as printed.
struct TextRow {
  std::string label;
  std::vector<std::string> figures;
};

struct TextTable {
  std::vector<TextRow> rows;
  TextRow total;
  int64_t left_out = 0;  // "and K more"
};

struct TextReport {
  std::string first_day;  // dd-mm-yyyy
  std::string last_day;
  std::map<std::string, TextTable> tables;  // "areas", "unknown_areas", "systems"
  std::vector<std::vector<std::string>> no_traffic;
  std::string no_traffic_total;
  std::vector<std::pair<std::string, TextTable>> links;  // by the system's address
  std::string trailer;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t begin = 0, end; (end = text.find("\r\n", begin)) != std::string::npos;
       begin = end + 2) {
    lines.push_back(text.substr(begin, end - begin));
  }
  return lines;
}

const std::string kRuler75(75, '-');
const std::string kRuler43(43, '-');

// A table from its heading at lines[i]: three heading lines, the rows, a ruler, the total.
TextTable ReadTable(const std::vector<std::string>& lines, size_t& i) {
  TextTable table;
  i += 3;
  for (; i < lines.size() && lines[i] != kRuler75; ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    if (words.size() == 3 && words[0] == "and" && words[2] == "more") {
      table.left_out = std::stoll(words[1]);
      EXPECT_EQ(lines.at(i + 1), kRuler75) << "the last line before the ruler";
      continue;
    }
    EXPECT_GE(words.size(), 9u) << lines[i];
    if (words.size() < 9) continue;
    // The label is all before the eight figures: a name or an address, printed whole.
    const size_t figures = words.size() - 8;
    std::string label;
    for (size_t w = 0; w < figures; ++w) label += (w > 0 ? " " : "") + words[w];
    table.rows.push_back({label, {words.begin() + figures, words.end()}});
  }
  const std::vector<std::string> total = Words(lines.at(++i));
  EXPECT_EQ(total.size(), 10u) << lines[i];
  EXPECT_EQ(total.at(1), "Total");
  table.total = {total.at(0), {total.begin() + 2, total.end()}};
  return table;
}

TextReport ReadText(const std::string& text) {
  TextReport report;
  const std::vector<std::string> lines = Lines(text);
  const std::string from = "\xFE Based on data from ";
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(from, 0) == 0) {
      report.first_day = line.substr(from.size(), 10);
      report.last_day = lines.at(i + 1).substr(21, 10);
    } else if (line.rfind("     AreaName     Import", 0) == 0) {
      const bool unknown = i >= 2 && lines[i - 2] == "Unknwon areas";
      report.tables[unknown ? "unknown_areas" : "areas"] = ReadTable(lines, i);
    } else if (line.rfind("System            Import", 0) == 0) {
      report.tables["systems"] = ReadTable(lines, i);
    } else if (line.rfind("System ", 0) == 0) {
      // A block of the links: the system's address, then a table of its echoes.
      ++i;
      report.links.emplace_back(line.substr(7), ReadTable(lines, i));
    } else if (line == "Areas with no traffic") {
      for (i += 4; i < lines.size() && lines[i] != kRuler43; ++i) {
        report.no_traffic.push_back(Words(lines[i]));
      }
      report.no_traffic_total = Words(lines.at(++i)).at(0);
    } else if (line.rfind("TALVEK v.", 0) == 0) {
      report.trailer = line;
    }
  }
  return report;
}

// ---- the two compared ----------------------------------------------------------------------

std::string Iso(const std::string& day) {  // from dd-mm-yyyy
  return day.substr(6, 4) + "-" + day.substr(3, 2) + "-" + day.substr(0, 2);
}

// The value of a table's row in the column of that name.
const JsonValue& Cell(const JsonValue& table, const JsonValue& row, const std::string& column) {
  const auto& columns = table["columns"].items();
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].text() == column && c < row.items().size()) return row.items()[c];
  }
  ADD_FAILURE() << "no value in the column " << column;
  static const JsonValue kNone;
  return kNone;
}

// The figures of a row or a total, got by their names, as the text prints its eight columns.
template <typename Get>
std::vector<std::string> PrintedFigures(Get get) {
  std::vector<std::string> figures;
  for (const std::string side : {"import", "export"}) {
    figures.push_back(get(side + "_count").text());
    figures.push_back(get(side + "_count_share").text());
    figures.push_back(get(side + "_kilobytes").text() + "k");
    figures.push_back(get(side + "_kilobytes_share").text());
  }
  return figures;
}

void ExpectSameTable(const std::string& name, const TextReport& text, const JsonValue& json) {
  SCOPED_TRACE(name);
  const JsonValue& table = json[name];
  const JsonValue& total = table["total"];
  const char* counted = name == "systems" ? "systems" : "areas";
  const auto found = text.tables.find(name);
  if (found == text.tables.end()) {
    // Left out of the text: empty here.
    EXPECT_TRUE(table["rows"].items().empty());
    EXPECT_EQ(total[counted].Integer(), 0);
    return;
  }
  const TextTable& rows = found->second;
  const auto& items = table["rows"].items();
  ASSERT_EQ(items.size(), rows.rows.size());
  for (size_t r = 0; r < items.size(); ++r) {
    const auto cell = [&](const std::string& column) -> const JsonValue& {
      return Cell(table, items[r], column);
    };
    const std::string& label = rows.rows[r].label;
    if (name == "systems") {
      EXPECT_EQ(cell("address").text(), label);
      std::string parts =
          cell("zone").text() + ":" + cell("net").text() + "/" + cell("node").text();
      if (cell("point").text() != "0") parts += "." + cell("point").text();
      EXPECT_EQ(parts, label);
    } else {
      EXPECT_EQ(cell("name").text(), label);
    }
    EXPECT_EQ(PrintedFigures(cell), rows.rows[r].figures) << label;
  }
  EXPECT_EQ(total[counted].text(), rows.total.label);
  const auto member = [&](const std::string& name) -> const JsonValue& { return total[name]; };
  EXPECT_EQ(PrintedFigures(member), rows.total.figures);
}

void ExpectSameReport(const std::string& text_report, const JsonValue& json) {
  const TextReport text = ReadText(text_report);
  EXPECT_EQ(json["interval"]["first_day"].text(), Iso(text.first_day));
  EXPECT_EQ(json["interval"]["last_day"].text(), Iso(text.last_day));
  for (const char* table : {"areas", "unknown_areas", "systems"}) {
    ExpectSameTable(table, text, json);
  }
  const JsonValue& quiet = json["areas_without_traffic"];
  const auto& rows = quiet["rows"].items();
  ASSERT_EQ(rows.size(), text.no_traffic.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string>& words = text.no_traffic[r];
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(Cell(quiet, rows[r], "name").text(), words[0]);
    for (const auto& [column, word] :
         {std::pair{"first_import", words[1]}, std::pair{"last_import", words[2]}}) {
      const JsonValue& day = Cell(quiet, rows[r], column);
      if (word == "n/a") {
        EXPECT_TRUE(day.IsNull()) << words[0];
      } else {
        EXPECT_EQ(day.text(), Iso(word)) << words[0];
      }
    }
  }
  EXPECT_EQ(quiet["total"]["areas"].text(), text.no_traffic_total);
  const JsonValue& program = json["program"];
  const std::string version = "TALVEK v." + program["version"].text() + " ";
  const std::string time = text.trailer.substr(version.size(), 19);
  EXPECT_EQ(text.trailer, version + time + " " + program["attribution"].text());
  EXPECT_EQ(program["build_time"].text(), Iso(time.substr(0, 10)) + "T" + time.substr(11) + "Z");
}

// ---- the history, read plainly ------------------------------------------------------------

uint32_t Word32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

uint16_t Word16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::string AddressAt(const std::string& bytes, size_t at) {
  std::string text = std::to_string(Word16(bytes, at)) + ":" +
                     std::to_string(Word16(bytes, at + 2)) + "/" +
                     std::to_string(Word16(bytes, at + 4));
  if (Word16(bytes, at + 6) != 0) text += "." + std::to_string(Word16(bytes, at + 6));
  return text;
}

// Import and export bytes of every area and system, and of all, over the entries whose day
// lies in [first, last] (year, month, day).
struct ByteSums {
  std::map<std::string, std::pair<int64_t, int64_t>> areas;
  std::map<std::string, std::pair<int64_t, int64_t>> systems;
  int64_t imports = 0;
  int64_t exports = 0;
};

// Calls f(area, bytes, origin, destinations) for each entry whose day lies in [first, last].
template <typename F>
void EachEntry(const std::string& history, std::tuple<int, int, int> first,
               std::tuple<int, int, int> last, F f) {
  for (size_t at = 0; at + aw::kEntrySize <= history.size();) {
    const size_t length = std::min<size_t>(static_cast<unsigned char>(history[at]), 12);
    const std::string area = history.substr(at + 1, length);
    const uint32_t date = Word32(history, at + 13) >> 16;
    const std::tuple<int, int, int> day{1980 + (date >> 9), date >> 5 & 15, date & 31};
    const int64_t bytes = Word32(history, at + 30);
    const uint16_t n = Word16(history, at + 46);
    if (first <= day && day <= last) {
      std::vector<std::string> destinations;
      for (uint16_t d = 0; d < n; ++d) {
        destinations.push_back(AddressAt(history, at + aw::kEntrySize + d * aw::kAddressSize));
      }
      f(area, bytes, AddressAt(history, at + 38), destinations);
    }
    at += aw::kEntrySize + n * aw::kAddressSize;
  }
}

ByteSums SumHistory(const std::string& history, std::tuple<int, int, int> first,
                    std::tuple<int, int, int> last) {
  ByteSums sums;
  EachEntry(history, first, last,
            [&](const std::string& area, int64_t bytes, const std::string& origin,
                const std::vector<std::string>& destinations) {
              const auto n = static_cast<int64_t>(destinations.size());
              sums.areas[area].first += bytes;
              sums.areas[area].second += n * bytes;
              sums.systems[origin].first += bytes;
              for (const std::string& to : destinations) sums.systems[to].second += bytes;
              sums.imports += bytes;
              sums.exports += n * bytes;
            });
  return sums;
}

using BytesByLabel = std::map<std::string, std::pair<int64_t, int64_t>>;

// Import and export bytes of the rows of a table, by their label.
BytesByLabel BytesOfRows(const JsonValue& table, const std::string& label) {
  BytesByLabel sums;
  for (const JsonValue& row : table["rows"].items()) {
    sums[Cell(table, row, label).text()] = {
        Cell(table, row, "import_bytes").Integer().value_or(-1),
        Cell(table, row, "export_bytes").Integer().value_or(-1)};
  }
  return sums;
}

void ExpectBytesOfTheHistory(const ByteSums& sums, const JsonValue& json) {
  BytesByLabel areas = BytesOfRows(json["areas"], "name");
  areas.merge(BytesOfRows(json["unknown_areas"], "name"));
  EXPECT_EQ(areas, sums.areas);
  EXPECT_EQ(BytesOfRows(json["systems"], "address"), sums.systems);
  const JsonValue& total = json["systems"]["total"];
  EXPECT_EQ(total["import_bytes"].Integer(), sums.imports);
  EXPECT_EQ(total["export_bytes"].Integer(), sums.exports);
  for (const char* member : {"import_bytes", "export_bytes"}) {
    EXPECT_EQ(json["areas"]["total"][member].Integer().value_or(-1) +
                  json["unknown_areas"]["total"][member].Integer().value_or(-1),
              total[member].Integer())
        << member;
  }
}

// ---- the tests -----------------------------------------------------------------------------

JsonValue Parsed(const std::string& line) {
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line ended by LF";
  EXPECT_EQ(line.find('\r'), std::string::npos);
  std::string error;
  const auto value = JsonValue::Parse(line, error);
  EXPECT_TRUE(value.has_value()) << error;
  return value.value_or(JsonValue());
}

// The JSON line without the "made" member of its program, so that it compares with earlier
// output; "made" must be a UTC time from first to last (seconds since 1970).
std::string WithoutMade(const std::string& json, std::time_t first, std::time_t last) {
  const std::string key = ",\"made\":\"";
  const size_t at = json.find(key);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no made member: " << json;
    return json;
  }
  const std::string made = json.substr(at + key.size(), 20);
  std::tm t{};
  char z = 0;
  EXPECT_EQ(std::sscanf(made.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.tm_year, &t.tm_mon,
                        &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, &z),
            7)
      << made;
  EXPECT_EQ(z, 'Z') << made;
  // Days since 1970 of the civil date, as a UTC time needs no time zone.
  const int64_t days =
      DateToDayNumber(t.tm_mday, t.tm_mon, t.tm_year) - DateToDayNumber(1, 1, 1970);
  const int64_t seconds = days * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
  EXPECT_GE(seconds, static_cast<int64_t>(first)) << made;
  EXPECT_LE(seconds, static_cast<int64_t>(last)) << made;
  return json.substr(0, at) + json.substr(at + key.size() + made.size() + 1);
}

class JsonReportTest : public ::testing::Test {
 protected:
  // The JSON these tests produced, each through the schema; a missing validator is reported by
  // JsonSchemaTest.
  void TearDown() override {
    if (produced_.empty()) return;
    std::string messages;
    EXPECT_NE(Validate(produced_, messages), Validation::kInvalid) << messages;
  }
  // Keeps what a run produced, for the schema.
  const std::string& Produced(const std::string& json) {
    produced_ += json;
    return json;
  }
  std::string P() const { return "-P" + data_.path(); }
  // The report of a run that must succeed, written with /O to a file of its own.
  std::string Report(std::vector<std::string> args, const std::string& name) {
    args.insert(args.end(), {P(), "/O", ReportArg(out_.File(name))});
    const RunResult r = RunTalvek(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return out_.Read(name);
  }

  TempDir data_;
  TempDir out_;
  std::string produced_;
};

TEST_F(JsonReportTest, TheSampleData) {
  const std::time_t before = std::time(nullptr);
  const RunResult r =
      RunTalvek({"-P" + NativePath(TALVEK_SAMPLE_DIR), "--json", "/D01-01-1996,31-12-1996"});
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(r.exit_code, 0);
  // Standard output holds the JSON alone; the messages are those of the text report.
  EXPECT_EQ(WithoutMade(Produced(r.out), before, after), Expected("sample-1996.json"));
  EXPECT_EQ(r.err, ConsoleLines(Expected("sample-1996.err")));
  Parsed(r.out);
}

// ---- the links: each system's traffic per file echo --------------------------------------

// Files and copies, their kilobytes (rounded file by file) and bytes, both ways.
struct PairFigures {
  int64_t figures[6] = {};  // import count, kilobytes, bytes; export count, kilobytes, bytes
  void Add(int side, int64_t count, int64_t bytes) {
    figures[3 * side] += count;
    figures[3 * side + 1] += count * ((bytes + 512) >> 10);
    figures[3 * side + 2] += count * bytes;
  }
  bool operator==(const PairFigures&) const = default;
};

using PairKey = std::pair<std::string, std::string>;  // address, echo

// Every (system, echo) pair of the entries whose day lies in [first, last], counted entry by
// entry: the origin imports the file, each destination gets a copy.
std::map<PairKey, PairFigures> CountPairs(const std::string& history,
                                          std::tuple<int, int, int> first,
                                          std::tuple<int, int, int> last) {
  std::map<PairKey, PairFigures> pairs;
  EachEntry(history, first, last,
            [&](const std::string& area, int64_t bytes, const std::string& origin,
                const std::vector<std::string>& destinations) {
              pairs[{origin, area}].Add(0, 1, bytes);
              for (const std::string& to : destinations) pairs[{to, area}].Add(1, 1, bytes);
            });
  return pairs;
}

// A share as the report defines it: the quotient first, halves away from zero, "ddd.d".
std::string Share(int64_t part, int64_t total) {
  const long tenths =
      total == 0 ? 0 : std::lround(static_cast<double>(part) / static_cast<double>(total) * 1000.0);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The eight figures of the text from a pair's figures and its system's totals.
std::vector<std::string> PrintedLinkFigures(const PairFigures& f, const PairFigures& totals) {
  std::vector<std::string> printed;
  for (int side = 0; side < 2; ++side) {
    const int64_t* v = f.figures + 3 * side;
    const int64_t* t = totals.figures + 3 * side;
    printed.push_back(std::to_string(v[0]));
    printed.push_back(Share(v[0], t[0]));
    printed.push_back(std::to_string(v[1]) + "k");
    printed.push_back(Share(v[1], t[1]));
  }
  return printed;
}

// A data set of generated shape, the interval the runs select, and how the history's bytes are
// summed for it.
struct Shape {
  const char* what;
  std::vector<std::string> interval;  // none: the default
  std::tuple<int, int, int> first, last;
};

class JsonFiguresTest : public JsonReportTest {
 protected:
  void Generate(aw::GeneratorOptions options) {
    std::string error;
    ASSERT_TRUE(aw::GenerateDataDirectory(data_.path(), options, error)) << error;
  }
  // Runs both reports, and compares them, and the bytes with the history.
  void Compare(const Shape& shape) {
    SCOPED_TRACE(shape.what);
    const std::string text = Report(shape.interval, "talvek.rep");
    std::vector<std::string> args = shape.interval;
    args.push_back("--json");
    const std::string line = Produced(Report(args, "talvek.json"));
    const JsonValue json = Parsed(line);
    ExpectSameReport(text, json);
    ExpectBytesOfTheHistory(SumHistory(data_.Read("STATFILE.FIX"), shape.first, shape.last), json);
    EXPECT_EQ(json["interval"]["given"].IsNull(), shape.interval.empty());
    if (!shape.interval.empty()) {
      EXPECT_EQ(json["interval"]["given"].text(), shape.interval[0].substr(2));
    }
    CompareLinks(shape);
  }

  // The links of the text and of the JSON against the plain count; the other tables of both
  // as without the links.
  void CompareLinks(const Shape& shape) {
    SCOPED_TRACE(shape.what);
    const auto pairs = CountPairs(data_.Read("STATFILE.FIX"), shape.first, shape.last);
    std::map<std::string, PairFigures> systems;
    for (const auto& [key, f] : pairs) {
      for (int k = 0; k < 6; ++k) systems[key.first].figures[k] += f.figures[k];
    }
    std::vector<std::string> args = shape.interval;
    args.push_back("--links");
    const std::string text = Report(args, "links.rep");
    args.push_back("--json");
    const JsonValue json = Parsed(Produced(Report(args, "links.json")));
    ExpectSameReport(text, json);

    // The text: a block per system in the systems table's order, each row the plain count.
    const TextReport read = ReadText(text);
    const TextTable& system_rows = read.tables.at("systems");
    ASSERT_EQ(read.links.size(), system_rows.rows.size());
    size_t rows = 0;
    for (size_t b = 0; b < read.links.size(); ++b) {
      const auto& [address, block] = read.links[b];
      EXPECT_EQ(address, system_rows.rows[b].label);
      const PairFigures& totals = systems[address];
      std::vector<std::string> names;
      for (const TextRow& row : block.rows) {
        names.push_back(row.label);
        const auto found = pairs.find({address, row.label});
        ASSERT_NE(found, pairs.end()) << address << " " << row.label;
        EXPECT_EQ(row.figures, PrintedLinkFigures(found->second, totals))
            << address << " " << row.label;
      }
      EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << address;
      EXPECT_EQ(block.total.label, std::to_string(block.rows.size()));
      EXPECT_EQ(block.total.figures, PrintedLinkFigures(totals, totals)) << address;
      rows += block.rows.size();
    }
    EXPECT_EQ(rows, pairs.size());

    // The JSON: every pair once, with the exact bytes.
    const JsonValue& links = json["links"];
    std::map<PairKey, PairFigures> listed;
    for (const JsonValue& row : links["rows"].items()) {
      const auto cell = [&](const char* column) {
        return Cell(links, row, column).Integer().value_or(-1);
      };
      const PairKey key{Cell(links, row, "address").text(), Cell(links, row, "name").text()};
      PairFigures& f = listed[key];
      const char* columns[] = {"import_count", "import_kilobytes", "import_bytes",
                               "export_count", "export_kilobytes", "export_bytes"};
      for (int k = 0; k < 6; ++k) f.figures[k] = cell(columns[k]);
      const PairFigures& totals = systems[key.first];
      EXPECT_EQ(Cell(links, row, "import_count_share").text(),
                Share(f.figures[0], totals.figures[0]));
      EXPECT_EQ(Cell(links, row, "export_kilobytes_share").text(),
                Share(f.figures[4], totals.figures[4]));
    }
    EXPECT_EQ(links["rows"].items().size(), pairs.size()) << "each pair once";
    EXPECT_EQ(listed, pairs);
    EXPECT_EQ(links["total"]["links"].Integer(), static_cast<int64_t>(pairs.size()));
    for (const char* member : {"import_bytes", "export_count", "export_kilobytes"}) {
      EXPECT_EQ(links["total"][member].Integer(), json["systems"]["total"][member].Integer());
    }
  }
};

const std::vector<std::string> kTwoYears = {"-D01-01-1997,31-12-1998"};
constexpr std::tuple<int, int, int> kTwoYearsFirst{1997, 1, 1}, kTwoYearsLast{1998, 12, 31};

TEST_F(JsonFiguresTest, AHub) {
  aw::GeneratorOptions options;
  options.seed = 17;
  options.areas = 80;
  options.systems = 120;
  options.entries = 30000;
  Generate(options);
  Compare({"hub", kTwoYears, kTwoYearsFirst, kTwoYearsLast});
}

TEST_F(JsonFiguresTest, RandomAreasOriginsAndDestinations) {
  aw::GeneratorOptions options;
  options.seed = 23;
  options.areas = 50;
  options.systems = 300;
  options.entries = 30000;
  options.random_shape = true;
  options.record_size = aw::kRecord430;
  Generate(options);
  Compare({"random", {"/d01-01-97,31-12-98"}, kTwoYearsFirst, kTwoYearsLast});
}

TEST_F(JsonFiguresTest, UnknownAreasAndAreasNeverNamed) {
  aw::GeneratorOptions options;
  options.seed = 29;
  options.areas = 40;
  options.entries = 20000;
  Generate(options);
  // FAREAS.FIX keeps a quarter of its areas and gains two that the history never names.
  const std::string list = data_.Read("FAREAS.FIX");
  data_.Write("FAREAS.FIX", list.substr(0, 10 * aw::kRecord431) +
                                aw::EncodeAreaList({"NEVERSEEN", "ZZZ"}, aw::kRecord431));
  Compare({"unknown areas", kTwoYears, kTwoYearsFirst, kTwoYearsLast});
  Compare({"unknown areas, all days", {}, {1980, 1, 1}, {2079, 12, 31}});
  // Most areas have no traffic on one day, and are listed with their first and last days.
  Compare({"unknown areas, one day", {"-D01-06-1997,01-06-1997"}, {1997, 6, 1}, {1997, 6, 1}});
}

TEST_F(JsonFiguresTest, FiguresWiderThanTheirColumns) {
  const auto transfer = [](const std::string& area, uint32_t bytes, aw::Address origin,
                           std::vector<aw::Address> destinations) {
    return aw::HistoryEntry{area,       aw::PackDateTime({1, 6, 2020}, 12, 0, 0),
                            "FILE.ZIP", bytes,
                            origin,     std::move(destinations)};
  };
  // Files of 4 GiB; 100,500 files of 100 bytes, each 0k in the text; addresses of 23
  // characters.
  std::vector<aw::HistoryEntry> entries(
      1200, transfer("BIG", 0xFFFFFFFF, {1, 1, 1, 0}, {{1, 1, 2, 0}, {1, 1, 3, 0}}));
  entries.insert(entries.end(), 100500, transfer("BUSY", 100, {2, 2, 1, 0}, {{2, 2, 2, 0}}));
  entries.push_back(transfer("FAR", 10240, {65535, 65535, 65535, 65535},
                             {{21, 1234, 5678, 12345}, {65535, 65535, 65535, 65535}}));
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), {"BIG", "BUSY", "FAR", "IDLE"}, aw::kRecord431,
                                     entries, error))
      << error;
  Compare({"wide values", {}, {1980, 1, 1}, {2079, 12, 31}});
  const JsonValue json = Parsed(out_.Read("talvek.json"));
  const JsonValue& areas = json["areas"];
  ASSERT_EQ(areas["rows"].items().size(), 3u);
  const JsonValue& big = areas["rows"].items()[0];
  const JsonValue& busy = areas["rows"].items()[1];
  EXPECT_EQ(Cell(areas, big, "export_bytes").Integer(), int64_t{2400} * 0xFFFFFFFF);
  EXPECT_EQ(Cell(areas, busy, "import_kilobytes").Integer(), 0);
  EXPECT_EQ(Cell(areas, busy, "import_bytes").Integer(), 10050000);
}

TEST_F(JsonReportTest, NamesOfAnyBytesAreValidJsonAndComeBackWhole) {
  // DOS code-page letters, UTF-8, quotes and backslashes, control characters and DEL.
  const std::vector<std::string> names = {"\x8E\x99\x9A\xE1",
                                          "\xC3\xA9T\xC3\xA9",
                                          "A\"B\\C/D",
                                          std::string("\x01\x1B\x7F\xFF", 4),
                                          std::string("N\0L", 3),
                                          "PLAIN"};
  std::vector<aw::HistoryEntry> entries;
  for (const std::string& name : names) {
    entries.push_back({name,
                       aw::PackDateTime({1, 6, 2020}, 12, 0, 0),
                       "FILE.ZIP",
                       2048,
                       {2, 2, 1, 0},
                       {{2, 2, 2, 0}}});
  }
  entries.push_back({"\xFE\xFF\x80",
                     aw::PackDateTime({1, 6, 2020}, 12, 0, 0),
                     "X",
                     1,
                     {2, 2, 1, 0},
                     {}});  // unknown
  std::string error;
  ASSERT_TRUE(aw::WriteDataDirectory(data_.path(), names, aw::kRecord431, entries, error)) << error;
  const std::string line = Produced(Report({"--json"}, "names.json"));
  for (const char c : line) ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << int{c};
  const JsonValue json = Parsed(line);
  std::vector<std::string> read;
  for (const JsonValue& row : json["areas"]["rows"].items()) {
    read.push_back(Cell(json["areas"], row, "name").text());
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(read, sorted);
  ASSERT_EQ(json["unknown_areas"]["rows"].items().size(), 1u);
  const JsonValue& unknown = json["unknown_areas"];
  EXPECT_EQ(Cell(unknown, unknown["rows"].items()[0], "name").text(), "\xFE\xFF\x80");
  EXPECT_NE(line.find("[\"A\\\"B\\\\C/D\","), std::string::npos);
  EXPECT_NE(line.find("[\"\\u0001\\u001b\\u007f\\u00ff\","), std::string::npos);
}

TEST_F(JsonReportTest, RunsAppendedAreJsonLinesAndAReplacedFileIsOneDocument) {
  WriteOctoberData(data_.path());
  const std::string report = out_.File("talvek.jsonl");
  const std::time_t before = std::time(nullptr);
  for (int run = 0; run < 2; ++run) {
    const RunResult r = RunTalvek({P(), "--json", "-D14-10-94,31-10-94", ReportArg(report)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const std::time_t after = std::time(nullptr);
  const std::string both = Produced(ReadFileBytes(report));
  const size_t first_end = both.find('\n') + 1;
  ASSERT_GT(first_end, 0u);
  EXPECT_EQ(WithoutMade(both.substr(0, first_end), before, after),
            WithoutMade(both.substr(first_end), before, after));
  for (const std::string& line : {both.substr(0, first_end), both.substr(first_end)}) {
    EXPECT_EQ(Parsed(line)["interval"]["given"].text(), "14-10-94,31-10-94");
  }
  EXPECT_EQ(RunTalvek({P(), "--json", "/O", ReportArg(report)}).exit_code, 0);
  const std::string replaced = Produced(ReadFileBytes(report));
  EXPECT_TRUE(Parsed(replaced)["interval"]["given"].IsNull());
  // The text report appended after it stays what it always was.
  EXPECT_EQ(RunTalvek({P(), "-D14-10-94,31-10-94", ReportArg(report)}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(report), replaced + Expected("october.rep"));
}

class LinksTest : public JsonFiguresTest {};

// A value's texts, those of arrays and objects joined, for comparing rows and totals.
std::string Flat(const JsonValue& value) {
  std::string flat = value.text();
  for (const JsonValue& item : value.items()) flat += "[" + Flat(item) + "]";
  for (const auto& [name, member] : value.members()) flat += name + "=" + Flat(member) + ";";
  return flat;
}

// Most first by the key, ties in the table's own order (by name or address).
int64_t SortValue(const JsonValue& table, const JsonValue& row, const std::string& key) {
  const auto v = [&](const char* column) {
    return Cell(table, row, column).Integer().value_or(-1);
  };
  if (key == "traffic") return v("import_bytes") + v("export_bytes");
  if (key == "import") return v("import_bytes");
  if (key == "export") return v("export_bytes");
  return v("import_count") + v("export_count");
}

TEST_F(LinksTest, SortAndTopChooseTheSameRowsInEveryTable) {
  aw::GeneratorOptions options;
  options.seed = 31;
  options.areas = 60;
  options.systems = 90;
  options.entries = 20000;
  Generate(options);
  const std::string full = Produced(Report({"--links", "--json"}, "full.json"));
  const JsonValue all = Parsed(full);
  for (const std::string key : {"traffic", "import", "export", "count"}) {
    for (const char* top : {"1", "7", "1000000"}) {
      SCOPED_TRACE(key + " top " + top);
      const std::vector<std::string> args = {"--links", "--sort", key, "--top", top};
      const std::string text = Report(args, "cut.rep");
      std::vector<std::string> json_args = args;
      json_args.push_back("--json");
      const JsonValue json = Parsed(Produced(Report(json_args, "cut.json")));
      ExpectSameReport(text, json);
      const TextReport read = ReadText(text);
      const int64_t n = std::stoll(top);
      for (const char* name : {"areas", "unknown_areas", "systems"}) {
        const JsonValue& table = json[name];
        const auto& rows = table["rows"].items();
        const int64_t total =
            table["total"][name == std::string("systems") ? "systems" : "areas"].Integer().value_or(
                -1);
        // Shown and left out add up to the total line, in the text and the JSON.
        EXPECT_EQ(static_cast<int64_t>(rows.size()) + table["left_out"].Integer().value_or(-1),
                  total)
            << name;
        EXPECT_EQ(static_cast<int64_t>(rows.size()), std::min(n, total)) << name;
        if (read.tables.count(name) != 0) {
          const TextTable& t = read.tables.at(name);
          EXPECT_EQ(static_cast<int64_t>(t.rows.size()) + t.left_out, std::stoll(t.total.label));
        }
        // The totals are those of every row: as without --top.
        EXPECT_EQ(Flat(table["total"]), Flat(all[name]["total"])) << name;
        // Most first, ties in the order of the full table.
        const auto& full_rows = all[name]["rows"].items();
        std::vector<size_t> expected(full_rows.size());
        for (size_t r = 0; r < expected.size(); ++r) expected[r] = r;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
          return SortValue(all[name], full_rows[a], key) > SortValue(all[name], full_rows[b], key);
        });
        for (size_t r = 0; r < rows.size(); ++r) {
          EXPECT_EQ(Flat(rows[r]), Flat(full_rows[expected[r]])) << name << " row " << r;
        }
      }
      // The blocks of the systems shown, in their order, each cut to its first rows.
      ASSERT_EQ(read.links.size(), read.tables.at("systems").rows.size());
      int64_t shown = 0;
      for (size_t b = 0; b < read.links.size(); ++b) {
        const TextTable& block = read.links[b].second;
        EXPECT_EQ(read.links[b].first, read.tables.at("systems").rows[b].label);
        EXPECT_EQ(static_cast<int64_t>(block.rows.size()) + block.left_out,
                  std::stoll(block.total.label));
        EXPECT_LE(static_cast<int64_t>(block.rows.size()), n);
        shown += static_cast<int64_t>(block.rows.size());
      }
      const JsonValue& links = json["links"];
      EXPECT_EQ(static_cast<int64_t>(links["rows"].items().size()), shown);
      EXPECT_EQ(shown + links["left_out"].Integer().value_or(-1),
                links["total"]["links"].Integer().value_or(-1));
      EXPECT_EQ(static_cast<int64_t>(read.links.size()) +
                    links["left_out_systems"].Integer().value_or(-1),
                json["systems"]["total"]["systems"].Integer().value_or(-1));
    }
  }
}

TEST_F(LinksTest, SectionsLeftOutAreAbsentFromTheJson) {
  WriteOctoberData(data_.path());
  const JsonValue json = Parsed(Produced(
      Report({"-D14-10-94,31-10-94", "--json", "--sections", "systems,areas"}, "some.json")));
  for (const char* absent : {"unknown_areas", "areas_without_traffic", "links"}) {
    EXPECT_FALSE(json.Has(absent)) << absent;
  }
  EXPECT_TRUE(json.Has("areas"));
  EXPECT_TRUE(json.Has("systems"));
  EXPECT_FALSE(json["areas"].Has("left_out")) << "without --top";
}

}  // namespace
}  // namespace talvek

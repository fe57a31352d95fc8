// The JSON report: the program, the interval and every section, a table without rows as an
// empty one.
#include <string>
#include <string_view>
#include <variant>

#include "report/json_text.h"
#include "report/json_writer.h"
#include "report/report_format.h"
#include "report/report_model.h"

namespace talvek {
namespace {

// The build time as ISO 8601 in UTC, "2026-12-22T13:36:24Z", from "dd-mm-yyyy hh:mm:ss".
std::string IsoTime(std::string_view t) {
  return std::string(t.substr(6, 4)) + "-" + std::string(t.substr(3, 2)) + "-" +
         std::string(t.substr(0, 2)) + "T" + std::string(t.substr(11, 8)) + "Z";
}

// "2026-12-26T05:07:03Z".
std::string IsoTime(const CivilTime& t) {
  const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(t.date.year) + "-" + two(t.date.month) + "-" + two(t.date.day) + "T" +
         two(t.hour) + ":" + two(t.minute) + ":" + two(t.second) + "Z";
}

struct JsonSection {
  JsonText& json;
  bool cut;

  void operator()(const AreaSection& s) const {
    json.Key(s.unknown ? "unknown_areas" : "areas");
    WriteJsonStatTable(json, s.rows.value_or(AreaRows{}), cut);
  }
  void operator()(const NoTrafficSection& s) const {
    json.Key("areas_without_traffic");
    WriteJsonNoTraffic(json, s.rows);
  }
  void operator()(const SystemSection& s) const {
    json.Key("systems");
    WriteJsonStatTable(json, s.rows.value_or(SystemRows{}), cut);
  }
  void operator()(const LinkSection& s) const {
    json.Key("links");
    WriteJsonLinks(json, s, cut);
  }
};

void Compose(const ReportModel& model, JsonText& json) {
  json.BeginObject();
  json.Key("program");
  json.BeginObject();
  json.Key("name");
  json.String("TALVEK");
  json.Key("version");
  json.String(model.program.version);
  json.Key("build_time");
  json.String(IsoTime(model.program.build_time));
  json.Key("attribution");
  json.String(model.program.attribution);
  json.Key("made");
  json.String(IsoTime(model.program.made));
  json.EndObject();

  json.Key("interval");
  json.BeginObject();
  json.Key("first_day");
  WriteJsonDate(json, model.interval.start);
  json.Key("last_day");
  WriteJsonDate(json, model.interval.stop);
  json.Key("given");
  if (model.interval_text) {
    json.String(*model.interval_text);
  } else {
    json.Null();
  }
  json.EndObject();

  for (const ReportSection& section : model.sections)
    std::visit(JsonSection{json, model.cut}, section);
  json.EndObject();
}

}  // namespace

std::string JsonDocument(const ReportModel& model) {
  JsonText json;
  // Room for rows of typical figures. Reserved room is zeroed, so that each page of it costs a
  // fault whether it is used or not; a report of longer figures is moved once instead.
  constexpr size_t kAreaRowSize = 80;
  constexpr size_t kSystemRowSize = 96;
  constexpr size_t kOtherSize = 2048;
  size_t link_rows = 0;
  for (const ReportSection& section : model.sections) {
    if (const auto* links = std::get_if<LinkSection>(&section)) {
      for (const LinkBlock& block : links->rows.blocks) link_rows += block.count;
    }
  }
  json.Reserve(model.area_count * kAreaRowSize + (model.system_count + link_rows) * kSystemRowSize +
               kOtherSize);
  Compose(model, json);
  return json.TakeLine();
}

void JsonDocument(const ReportModel& model, DocumentSink& sink) {
  JsonText json(sink);
  Compose(model, json);
  json.FinishLine();
}

}  // namespace talvek

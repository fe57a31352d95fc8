#include "report/json_writer.h"

#include <array>
#include <optional>
#include <span>

#include "calendar/date_picture.h"
#include "report/address_text.h"
#include "report/figure_columns.h"

namespace talvek {
namespace {

// A row is an array in the order of its table's columns, so that a report of thousands of
// rows is about as long as the text and costs as little to write; the names stand once, in
// "columns", and as the members of the total.
constexpr std::array<std::string_view, kFigures.size()> FigureKeys() {
  std::array<std::string_view, kFigures.size()> keys{};
  for (size_t i = 0; i < kFigures.size(); ++i) keys[i] = kFigures[i].json_key;
  return keys;
}
constexpr auto kFigureKeys = FigureKeys();

constexpr std::array<std::string_view, 1> kAreaLabelColumns = {"name"};
constexpr std::array<std::string_view, 5> kSystemLabelColumns = {"address", "zone", "net", "node",
                                                                 "point"};
constexpr std::array<std::string_view, 3> kNoTrafficKeys = {"name", "first_import", "last_import"};

// Calls integer(column, value) or share(column, tenths) for each figure, in their order.
template <typename Integer, typename Share>
void EachFigure(const Flow& figures, const Shares& shares, Integer integer, Share share) {
  for (size_t i = 0; i < kFigures.size(); ++i) {
    if (kFigures[i].share) {
      share(i, ShareOf(kFigures[i], shares));
    } else {
      integer(i, FigureOf(kFigures[i], figures));
    }
  }
}

void PutLabel(JsonText::Row& row, std::string_view name) {
  row.Label(name);
}

void PutLabel(JsonText::Row& row, const NodeAddress& address) {
  row.Label(AddressText(address));
  row.Integer(address.Zone);
  row.Integer(address.Net);
  row.Integer(address.Node);
  row.Integer(address.Point);
}

size_t LabelBytes(std::string_view name) {
  return name.size();
}
size_t LabelBytes(const NodeAddress&) {
  return AddressText::kMaxLength;
}

void WriteColumns(JsonText& json, std::span<const std::string_view> label,
                  std::span<const std::string_view> figures) {
  json.Key("columns");
  json.BeginArray();
  for (const std::string_view name : label) json.String(name);
  for (const std::string_view name : figures) json.String(name);
  json.EndArray();
}

void PutFigures(JsonText::Row& out, const Flow& figures, const Shares& shares) {
  EachFigure(
      figures, shares, [&out](size_t, int64_t value) { out.Integer(value); },
      [&out](size_t, TenthsPercentValue value) { out.Tenths(value); });
}

// The total as an object: the rows it counts, then the figures by their names.
void WriteTotal(JsonText& json, std::string_view counted, const TotalRow& total) {
  json.Key("total");
  json.BeginObject();
  json.Key(counted);
  json.Integer(total.ActiveCount);
  EachFigure(
      total.totals, total.shares,
      [&json](size_t column, int64_t value) {
        json.Key(kFigureKeys[column]);
        json.Integer(value);
      },
      [&json](size_t column, TenthsPercentValue value) {
        json.Key(kFigureKeys[column]);
        json.Tenths(value);
      });
  json.EndObject();
}

void WriteLeftOut(JsonText& json, std::optional<int64_t> left_out) {
  if (!left_out) return;
  json.Key("left_out");
  json.Integer(*left_out);
}

template <typename Label>
void WriteTable(JsonText& json, std::span<const std::string_view> label, std::string_view counted,
                const StatTable<Label>& table, bool cut) {
  json.BeginObject();
  WriteColumns(json, label, kFigureKeys);
  json.Key("rows");
  json.BeginArray();
  for (const StatRow<Label>& row : table.rows) {
    JsonText::Row out(json, LabelBytes(row.label), label.size() - 1 + kFigureKeys.size());
    PutLabel(out, row.label);
    PutFigures(out, row.figures, row.shares);
  }
  json.EndArray();
  WriteTotal(json, counted, table.total);
  WriteLeftOut(json, cut ? std::optional<int64_t>(table.left_out) : std::nullopt);
  json.EndObject();
}

constexpr std::array<std::string_view, 6> kLinkLabelColumns = {"address", "zone",  "net",
                                                               "node",    "point", "name"};

}  // namespace

void WriteJsonStatTable(JsonText& json, const AreaRows& table, bool cut) {
  WriteTable(json, kAreaLabelColumns, "areas", table, cut);
}

void WriteJsonStatTable(JsonText& json, const SystemRows& table, bool cut) {
  WriteTable(json, kSystemLabelColumns, "systems", table, cut);
}

void WriteJsonLinks(JsonText& json, const LinkSection& links, bool cut) {
  json.BeginObject();
  WriteColumns(json, kLinkLabelColumns, kFigureKeys);
  json.Key("rows");
  json.BeginArray();
  for (const LinkBlock& block : links.rows.blocks) {
    for (size_t i = block.first; i < block.first + block.count; ++i) {
      const StatRow<std::string_view> row = links.rows.Row(block, i);
      JsonText::Row out(json, AddressText::kMaxLength + row.label.size(),
                        kLinkLabelColumns.size() - 2 + kFigureKeys.size());
      PutLabel(out, block.system);
      out.Text(row.label);
      PutFigures(out, row.figures, row.shares);
    }
  }
  json.EndArray();
  WriteTotal(json, "links", {links.pairs, links.totals, Shares::Of(links.totals, links.totals)});
  if (cut) {
    WriteLeftOut(json, links.left_out_pairs);
    json.Key("left_out_systems");
    json.Integer(links.left_out_systems);
  }
  json.EndObject();
}

void WriteJsonNoTraffic(JsonText& json, const std::vector<NoTrafficRow>& rows) {
  json.BeginObject();
  WriteColumns(json, kNoTrafficKeys, {});
  json.Key("rows");
  json.BeginArray();
  for (const NoTrafficRow& row : rows) {
    json.BeginArray();
    json.String(row.name);
    WriteJsonDate(json, row.HasImportDates() ? row.FirstImport : kNoDate);
    WriteJsonDate(json, row.HasImportDates() ? row.LastImport : kNoDate);
    json.EndArray();
  }
  json.EndArray();
  json.Key("total");
  json.BeginObject();
  json.Key("areas");
  json.Integer(static_cast<int64_t>(rows.size()));
  json.EndObject();
  json.EndObject();
}

void WriteJsonDate(JsonText& json, DayNumber day) {
  if (day == kNoDate) {
    json.Null();
  } else {
    json.String(FormatDate("yyyy-mm-dd", day));
  }
}

}  // namespace talvek

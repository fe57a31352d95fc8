#include "report/report_model.h"

#include <algorithm>

namespace talvek {
namespace {

int64_t SortValue(SortKey key, const Flow& f) {
  switch (key) {
    case SortKey::kTraffic:
      return f.imports.bytes + f.exports.bytes;
    case SortKey::kImport:
      return f.imports.bytes;
    case SortKey::kExport:
      return f.exports.bytes;
    case SortKey::kCount:
      return f.imports.count + f.exports.count;
    case SortKey::kName:
      break;
  }
  return 0;
}

// Most first by the key, ties in the order they came in (the table's).
template <typename T, typename FlowOf>
void SortBy(std::vector<T>& items, SortKey key, FlowOf flow_of) {
  if (key == SortKey::kName) return;
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    return SortValue(key, flow_of(a)) > SortValue(key, flow_of(b));
  });
}

// How many of count are left out when only the first top are shown.
int64_t LeftOut(size_t count, const std::optional<int64_t>& top) {
  if (!top || static_cast<uint64_t>(*top) >= count) return 0;
  return static_cast<int64_t>(count) - *top;
}

template <typename Label>
void Arrange(StatTable<Label>& table, const ReportChoices& choices) {
  SortBy(table.rows, choices.Order(), [](const StatRow<Label>& row) { return row.figures; });
  table.left_out = LeftOut(table.rows.size(), choices.top);
  table.rows.resize(table.rows.size() - static_cast<size_t>(table.left_out));
}

template <typename Label>
std::optional<StatTable<Label>> Arranged(std::optional<StatTable<Label>> table,
                                         const ReportChoices& choices) {
  if (table) Arrange(*table, choices);
  return table;
}

LinkSection LinksOf(const LinkTable& links, const AreaTable& areas, const ReportChoices& choices) {
  LinkSection section;
  section.blocks = LinkBlocksOf(links, areas);
  // The blocks' totals are their systems' figures: the systems table's order.
  SortBy(section.blocks, choices.Order(),
         [](const LinkBlock& block) { return block.rows.total.totals; });
  section.left_out_systems = LeftOut(section.blocks.size(), choices.top);
  for (size_t b = 0; b < section.blocks.size(); ++b) {
    AreaRows& rows = section.blocks[b].rows;
    section.pairs += static_cast<int64_t>(rows.rows.size());
    section.totals += rows.total.totals;
    if (b + static_cast<size_t>(section.left_out_systems) >= section.blocks.size()) {
      section.left_out_pairs += static_cast<int64_t>(rows.rows.size());
    } else {
      Arrange(rows, choices);
      ShareRows(rows);
      section.left_out_pairs += rows.left_out;
    }
  }
  section.blocks.resize(section.blocks.size() - static_cast<size_t>(section.left_out_systems));
  return section;
}

}  // namespace

ReportModel BuildReportModel(const ReportRequest& request, const ProgramInfo& program,
                             const AreaTable& areas, const SystemTable& systems,
                             const LinkTable* links) {
  const ReportChoices& choices = request.choices;
  const SectionSet chosen = choices.Sections();
  ReportModel model;
  model.program = program;
  model.interval = request.interval;
  model.interval_text = request.interval_text;
  model.units = choices.units;
  model.cut = choices.top.has_value();
  model.area_count = areas.Count();
  model.system_count = systems.Count();
  model.sections.reserve(5);
  if (chosen.Has(SectionId::kAreas)) {
    model.sections.emplace_back(
        AreaSection{false, areas.HasUnknown, Arranged(AreaRowsOf(areas, false), choices)});
  }
  if (chosen.Has(SectionId::kUnknown)) {
    model.sections.emplace_back(
        AreaSection{true, areas.HasUnknown, Arranged(AreaRowsOf(areas, true), choices)});
  }
  if (chosen.Has(SectionId::kIdle)) {
    model.sections.emplace_back(NoTrafficSection{NoTrafficRowsOf(areas)});
  }
  if (chosen.Has(SectionId::kSystems)) {
    model.sections.emplace_back(SystemSection{Arranged(SystemRowsOf(systems), choices)});
  }
  if (chosen.Has(SectionId::kLinks) && links != nullptr) {
    model.sections.emplace_back(LinksOf(*links, areas, choices));
  }
  return model;
}

}  // namespace talvek

#include "report/report_model.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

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
template <typename Iterator, typename FlowOf>
void SortBy(Iterator first, Iterator last, SortKey key, FlowOf flow_of) {
  using T = typename std::iterator_traits<Iterator>::value_type;
  if (key == SortKey::kName) return;
  std::stable_sort(first, last, [&](const T& a, const T& b) {
    return SortValue(key, flow_of(a)) > SortValue(key, flow_of(b));
  });
}
template <typename T, typename FlowOf>
void SortBy(std::vector<T>& items, SortKey key, FlowOf flow_of) {
  SortBy(items.begin(), items.end(), key, flow_of);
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

LinkSection LinksOf(const LinkTable& links, const AreaTable& areas, const SystemTable& systems,
                    const ReportChoices& choices) {
  LinkSection section{LinkRows(links, areas, systems), 0, 0, 0, {}};
  std::vector<LinkBlock>& blocks = section.rows.blocks;
  // The blocks' totals are their systems' figures: the systems table's order.
  SortBy(blocks, choices.Order(), [](const LinkBlock& block) { return block.total.totals; });
  section.left_out_systems = LeftOut(blocks.size(), choices.top);
  const size_t shown = blocks.size() - static_cast<size_t>(section.left_out_systems);
  for (size_t b = 0; b < blocks.size(); ++b) {
    LinkBlock& block = blocks[b];
    section.pairs += static_cast<int64_t>(block.count);
    section.totals += block.total.totals;
    if (b >= shown) {
      section.left_out_pairs += static_cast<int64_t>(block.count);
      continue;
    }
    const auto first = section.rows.rows.begin() + static_cast<ptrdiff_t>(block.first);
    SortBy(first, first + static_cast<ptrdiff_t>(block.count), choices.Order(),
           [&](const LinkRow& row) { return section.rows.FiguresOf(row); });
    block.left_out = LeftOut(block.count, choices.top);
    block.count -= static_cast<size_t>(block.left_out);
    section.left_out_pairs += block.left_out;
  }
  blocks.resize(shown);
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
    model.sections.emplace_back(LinksOf(*links, areas, systems, choices));
  }
  return model;
}

}  // namespace talvek

#include "report/link_rows.h"

#include <algorithm>
#include <unordered_map>

#include "allfix/system_table.h"
#include "base/read_soon.h"

namespace talvek {
namespace {

// The records are read in an order of their own, far apart in memory: each is asked for this
// many reads ahead, so that the reads wait for the memory side by side.
constexpr size_t kReadAhead = 16;

}  // namespace

[[gnu::always_inline]] inline void LinkRows::ReadAhead(size_t row) const {
  if (row + kReadAhead >= rows.size()) return;
  const LinkRow& ahead = rows[row + kReadAhead];
  if (ahead.import != LinkRow::kNone) ReadSoon(&links_->Imports().At(ahead.import));
  if (ahead.exported != LinkRow::kNone) ReadSoon(&links_->Exports().At(ahead.exported));
}

LinkRows::LinkRows(const LinkTable& links, const AreaTable& areas, const SystemTable& systems)
    : links_(&links) {
  // Each echo's place in the area table, by its id in the links table, and each system's in
  // the system table, by its serial.
  std::unordered_map<const AreaStat*, uint32_t> place_of;
  place_of.reserve(areas.Count());
  for (size_t i = 0; i < areas.Count(); ++i) {
    place_of.emplace(&areas.At(i), static_cast<uint32_t>(i));
  }
  std::vector<uint32_t> area_place(links.AreaCount());
  for (LinkAreaId id = 0; id < area_place.size(); ++id) {
    area_place[id] = place_of.at(&links.Area(id));
  }
  std::vector<uint32_t> system_place(systems.Count());
  for (size_t i = 0; i < systems.Count(); ++i) {
    system_place[systems.At(i).serial] = static_cast<uint32_t>(i);
  }

  // The records of both sides, as their index times 2, plus 1 for an export, put in their
  // systems' order by counting them, then each system's in the order of its echoes.
  const PairTraffic* const sides[] = {&links.Imports(), &links.Exports()};
  std::vector<uint32_t> start(systems.Count() + 1);
  for (const PairTraffic* side : sides) {
    for (size_t k = 0; k < side->Count(); ++k) ++start[system_place[side->At(k).system] + 1];
  }
  for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  std::vector<uint32_t> records(start.back());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (uint32_t side = 0; side < 2; ++side) {
      for (size_t k = 0; k < sides[side]->Count(); ++k) {
        records[next[system_place[sides[side]->At(k).system]]++] =
            static_cast<uint32_t>(2 * k + side);
      }
    }
  }
  rows.reserve(records.size());
  // A system's records by their echo's place, then the side; the two sides of a pair next to
  // each other.
  std::vector<uint64_t> keyed;
  for (size_t s = 0; s + 1 < start.size(); ++s) {
    if (start[s] == start[s + 1]) continue;
    keyed.clear();
    for (uint32_t i = start[s]; i < start[s + 1]; ++i) {
      const uint32_t ref = records[i];
      if (i + kReadAhead < records.size()) {
        const uint32_t ahead = records[i + kReadAhead];
        ReadSoon(&sides[ahead & 1]->At(ahead / 2));
      }
      const PairTraffic::Record& r = sides[ref & 1]->At(ref / 2);
      keyed.push_back(uint64_t{area_place[r.area]} << 33 | uint64_t{ref & 1} << 32 | ref / 2);
    }
    std::sort(keyed.begin(), keyed.end());
    LinkBlock& block = blocks.emplace_back();
    block.system = systems.At(s);
    block.first = rows.size();
    for (size_t k = 0; k < keyed.size(); ++k) {
      if (k == 0 || keyed[k - 1] >> 33 != keyed[k] >> 33) rows.emplace_back();
      const uint32_t index = static_cast<uint32_t>(keyed[k]);
      (keyed[k] >> 32 & 1 ? rows.back().exported : rows.back().import) = index;
    }
    block.count = rows.size() - block.first;
    Flow& totals = block.total.totals;
    for (size_t r = block.first; r < rows.size(); ++r) totals += FiguresOf(rows[r]);
    block.total.ActiveCount = static_cast<int64_t>(block.count);
    block.total.shares = Shares::Of(totals, totals);
  }
}

Flow LinkRows::FiguresOf(const LinkRow& row) const {
  Flow figures;
  if (row.import != LinkRow::kNone) figures.imports = links_->Imports().At(row.import).traffic;
  if (row.exported != LinkRow::kNone) figures.exports = links_->Exports().At(row.exported).traffic;
  return figures;
}

StatRow<std::string_view> LinkRows::Row(const LinkBlock& block, size_t row) const {
  ReadAhead(row);
  const LinkRow& r = rows[row];
  const PairTraffic::Record& record = r.import != LinkRow::kNone ? links_->Imports().At(r.import)
                                                                 : links_->Exports().At(r.exported);
  const Flow figures = FiguresOf(r);
  return {links_->Area(record.area).Name, figures, Shares::Of(figures, block.total.totals)};
}

}  // namespace talvek

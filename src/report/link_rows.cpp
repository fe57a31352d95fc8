#include "report/link_rows.h"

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
  names_.reserve(areas.Count());
  for (size_t i = 0; i < areas.Count(); ++i) {
    place_of.emplace(&areas.At(i), static_cast<uint32_t>(i));
    names_.push_back(areas.At(i).Name);
  }
  std::vector<uint32_t> area_place(links.AreaCount());
  for (LinkAreaId id = 0; id < area_place.size(); ++id) {
    area_place[id] = place_of.at(&links.Area(id));
  }
  std::vector<uint32_t> system_place(systems.Count());
  for (size_t i = 0; i < systems.Count(); ++i) {
    system_place[systems.At(i).serial] = static_cast<uint32_t>(i);
  }

  // Each record to its row in its system's block, whose rows are in the order of the echoes'
  // places: two passes that count, the records by their echoes' places, then by their
  // systems', each keeping the order of the one before. A sort of each block would compare
  // keys in random order, whose branches mispredict. The table counted each echo's and each
  // system's pairs.
  const PairTraffic* const sides[] = {&links.Imports(), &links.Exports()};
  std::vector<uint32_t> area_start(areas.Count() + 1);
  for (LinkAreaId id = 0; id < area_place.size(); ++id) {
    area_start[area_place[id] + 1] += sides[0]->PairsOfArea(id) + sides[1]->PairsOfArea(id);
  }
  std::vector<uint32_t> start(systems.Count() + 1);
  for (size_t s = 0; s < systems.Count(); ++s) {
    const uint32_t serial = systems.At(s).serial;
    start[s + 1] = sides[0]->PairsOfSystem(serial) + sides[1]->PairsOfSystem(serial);
  }
  for (size_t a = 1; a < area_start.size(); ++a) area_start[a] += area_start[a - 1];
  for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  // A block has a row for each of its records, but a pair with both sides has one row for the
  // two: its block ends before the next one's rows start.
  rows.resize(start.back());
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  std::vector<Flow> totals(systems.Count());
  {
    // By echo: each record's side and index, and its system's place, read in the records' own
    // order, the order of memory, so that the next pass, which goes echo by echo, reads no
    // record; each system's totals are summed on the way. An echo's imports come before its
    // exports.
    std::vector<uint64_t> by_area(rows.size());
    std::vector<uint32_t> next_of_area(area_start.begin(), area_start.end() - 1);
    for (uint64_t side = 0; side < 2; ++side) {
      for (size_t k = 0; k < sides[side]->Count(); ++k) {
        const PairTraffic::Record& r = sides[side]->At(k);
        const uint32_t place = system_place[r.system];
        by_area[next_of_area[area_place[r.area]]++] = uint64_t{place} << 33 | side << 32 | k;
        (side == 0 ? totals[place].imports : totals[place].exports) += r.traffic;
      }
    }
    // Then by system, echo by echo. A system's export in an echo from which it has an import
    // too finds that import's row last in its block.
    for (uint32_t a = 0; a + 1 < area_start.size(); ++a) {
      for (size_t i = area_start[a]; i < area_start[a + 1]; ++i) {
        const size_t place = by_area[i] >> 33;
        const uint32_t index = static_cast<uint32_t>(by_area[i]);
        if (by_area[i] >> 32 & 1) {
          LinkRow* const last = next[place] > start[place] ? &rows[next[place] - 1] : nullptr;
          if (last != nullptr && last->area == a) {
            last->exported = index;
            continue;
          }
          rows[next[place]++] = {LinkRow::kNone, index, a};
        } else {
          rows[next[place]++] = {index, LinkRow::kNone, a};
        }
      }
    }
  }
  size_t with_rows = 0;
  for (size_t s = 0; s < next.size(); ++s) with_rows += next[s] != start[s];
  blocks.reserve(with_rows);
  for (size_t s = 0; s < next.size(); ++s) {
    if (next[s] == start[s]) continue;
    LinkBlock& block = blocks.emplace_back();
    block.system = systems.At(s);
    block.first = start[s];
    block.count = next[s] - start[s];
    block.total.totals = totals[s];
    block.total.ActiveCount = static_cast<int64_t>(block.count);
    block.total.shares = Shares::Of(totals[s], totals[s]);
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
  // A side that the pair lacks has shares of 0: most of a hub's pairs have one side.
  StatRow<std::string_view> out{names_[r.area], FiguresOf(r), {}};
  const Flow& part = out.figures;
  const Flow& total = block.total.totals;
  if (r.import != LinkRow::kNone) {
    out.shares.ImportCount = TenthsPercent(part.imports.count, total.imports.count);
    out.shares.ImportSize = TenthsPercent(part.imports.kilobytes, total.imports.kilobytes);
  }
  if (r.exported != LinkRow::kNone) {
    out.shares.ExportCount = TenthsPercent(part.exports.count, total.exports.count);
    out.shares.ExportSize = TenthsPercent(part.exports.kilobytes, total.exports.kilobytes);
  }
  return out;
}

}  // namespace talvek

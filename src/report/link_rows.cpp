#include "report/link_rows.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "allfix/system_table.h"

namespace talvek {
namespace {

// A record of either side, by the order of the report: system, then echo.
struct PairKey {
  uint64_t system = 0;  // AddressKey's sort key
  uint32_t area = 0;    // the area's place in its table
  uint32_t record = 0;  // the record's index, times 2, plus 1 for an export
  bool operator<(const PairKey& other) const {
    return std::tie(system, area) < std::tie(other.system, other.area);
  }
};

// The shares wait until the rows to be shown are known.
void Close(LinkBlock& block) {
  Flow& totals = block.rows.total.totals;
  for (const StatRow<std::string_view>& row : block.rows.rows) totals += row.figures;
  block.rows.total.ActiveCount = static_cast<int64_t>(block.rows.rows.size());
  block.rows.total.shares = Shares::Of(totals, totals);
}

}  // namespace

void ShareRows(AreaRows& rows) {
  for (StatRow<std::string_view>& row : rows.rows) {
    row.shares = Shares::Of(row.figures, rows.total.totals);
  }
}

std::vector<LinkBlock> LinkBlocksOf(const LinkTable& links, const AreaTable& areas) {
  std::unordered_map<const AreaStat*, uint32_t> place;
  place.reserve(areas.Count());
  for (size_t i = 0; i < areas.Count(); ++i) place.emplace(&areas.At(i), static_cast<uint32_t>(i));

  const PairTraffic& imports = links.Imports();
  const PairTraffic& exports = links.Exports();
  std::vector<PairKey> keys;
  keys.reserve(imports.Count() + exports.Count());
  const auto add = [&](const PairTraffic& side, uint32_t is_export) {
    for (size_t k = 0; k < side.Count(); ++k) {
      const PairTraffic::Record& r = side.At(k);
      keys.push_back({AddressKey(*r.system).SortKey(), place.at(r.area),
                      static_cast<uint32_t>(2 * k + is_export)});
    }
  };
  add(imports, 0);
  add(exports, 1);
  std::sort(keys.begin(), keys.end());

  std::vector<LinkBlock> blocks;
  for (size_t k = 0; k < keys.size(); ++k) {
    const bool is_export = (keys[k].record & 1) != 0;
    const PairTraffic::Record& r = (is_export ? exports : imports).At(keys[k].record / 2);
    if (blocks.empty() || keys[k - 1].system != keys[k].system) {
      if (!blocks.empty()) Close(blocks.back());
      blocks.push_back({NodeAddress(*r.system), {}});
    }
    std::vector<StatRow<std::string_view>>& rows = blocks.back().rows.rows;
    // The other side of the same pair comes next to it.
    if (k == 0 || keys[k - 1].system != keys[k].system || keys[k - 1].area != keys[k].area) {
      rows.push_back({r.area->Name, {}, {}});
    }
    (is_export ? rows.back().figures.exports : rows.back().figures.imports) += r.traffic;
  }
  if (!blocks.empty()) Close(blocks.back());
  return blocks;
}

}  // namespace talvek

#include "report/report_rows.h"

#include <cmath>
#include <cstdint>

namespace talvek {

TenthsPercentValue TenthsPercent(int64_t part, int64_t total) {
  if (total == 0) return 0;
  // A share of at most the whole of a total below 2^40, the usual one, in integers: unless
  // 1000 part / total is a half, it lies at least 1 / (2 total) from one, farther than the two
  // roundings below move it (2.3e-13 at most), so both round it alike. A half is left to them.
  if (part >= 0 && part <= total && total < (int64_t{1} << 40)) {
    const uint64_t twice = static_cast<uint64_t>(part) * 2000;
    const uint64_t halves = twice / static_cast<uint64_t>(total);
    if (twice % static_cast<uint64_t>(total) != 0 || halves % 2 == 0) {
      return static_cast<TenthsPercentValue>((halves + 1) / 2);
    }
  }
  // The quotient first, then the scale: the rounding of halves depends on it.
  const double quotient = static_cast<double>(part) / static_cast<double>(total);
  return static_cast<TenthsPercentValue>(std::round(quotient * 1000.0));
}

namespace {

// The rows of the entries with traffic that selected takes, with their shares of the totals of
// all the entries it takes.
template <typename Label, typename Table, typename Selected, typename LabelOf>
StatTable<Label> RowsOf(const Table& table, Selected selected, LabelOf label_of) {
  StatTable<Label> result;
  Flow& totals = result.total.totals;
  size_t active = 0;
  for (size_t i = 0; i < table.Count(); ++i) {
    const auto& entry = table.At(i);
    if (!selected(entry)) continue;
    totals += entry.traffic;
    if (entry.HasTraffic()) ++active;
  }
  result.rows.reserve(active);
  for (size_t i = 0; i < table.Count(); ++i) {
    const auto& entry = table.At(i);
    if (!selected(entry) || !entry.HasTraffic()) continue;
    const Flow& figures = entry.traffic;
    result.rows.push_back({label_of(entry), figures, Shares::Of(figures, totals)});
  }
  result.total.ActiveCount = static_cast<int64_t>(active);
  result.total.shares = Shares::Of(totals, totals);
  return result;
}

}  // namespace

std::optional<AreaRows> AreaRowsOf(const AreaTable& areas, bool unknown) {
  AreaRows rows = RowsOf<std::string_view>(
      areas, [unknown](const AreaStat& area) { return area.Unknown == unknown; },
      [](const AreaStat& area) { return std::string_view(area.Name); });
  if (rows.rows.empty()) return std::nullopt;
  return rows;
}

std::optional<SystemRows> SystemRowsOf(const SystemTable& systems) {
  if (systems.Count() == 0) return std::nullopt;
  return RowsOf<NodeAddress>(
      systems, [](const SystemStat&) { return true; },
      [](const SystemStat& system) { return NodeAddress(system); });
}

std::vector<NoTrafficRow> NoTrafficRowsOf(const AreaTable& areas) {
  std::vector<NoTrafficRow> rows;
  for (size_t i = 0; i < areas.Count(); ++i) {
    const AreaStat& area = areas.At(i);
    if (!area.HasTraffic()) rows.push_back({area.Name, area.FirstImport, area.LastImport});
  }
  return rows;
}

}  // namespace talvek

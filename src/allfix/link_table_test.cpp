#include "allfix/link_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "allfix/system_table.h"

namespace talvek {
namespace {

// Each side's traffic per (system serial, echo id), as the table must hold it.
using Sums = std::map<std::tuple<bool, uint32_t, LinkAreaId>, Traffic>;

Sums SumsOf(const LinkTable& links) {
  Sums sums;
  for (const bool exported : {false, true}) {
    const PairTraffic& side = exported ? links.Exports() : links.Imports();
    for (size_t k = 0; k < side.Count(); ++k) {
      const PairTraffic::Record& r = side.At(k);
      const bool added = sums.emplace(std::tuple(exported, r.system, r.area), r.traffic).second;
      EXPECT_TRUE(added) << "a pair twice on one side";
    }
  }
  return sums;
}

TEST(LinkTableTest, ImportsThatWaitAddUpWithTheOthersAndKeptPairsStayInPlace) {
  SystemTable systems;
  for (uint64_t s = 0; s < 300; ++s) systems.Entry(s << 16 | 2);
  std::vector<std::unique_ptr<AreaStat>> areas;
  LinkTable links;
  std::vector<LinkAreaId> ids;
  for (int a = 0; a < 40; ++a) {
    areas.push_back(std::make_unique<AreaStat>("AREA" + std::to_string(a)));
    ids.push_back(links.AddArea(*areas.back()));
    EXPECT_EQ(&links.Area(ids.back()), areas.back().get());
  }
  Sums want;
  // A pair kept by pointer, as an echo keeps its busiest links, while the table grows.
  const SystemStat& kept_system = systems.At(7);
  Traffic& kept = links.Import(kept_system, ids[3], {});
  want[{false, kept_system.serial, ids[3]}] = {};
  uint64_t seed = 12345;
  const auto next = [&seed](uint64_t below) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % below;
  };
  // Enough imports that wait to fill their batch several times over.
  for (int i = 0; i < 30000; ++i) {
    const SystemStat& system = systems.At(next(systems.Count()));
    const LinkAreaId area = ids[next(ids.size())];
    const Traffic file = Traffic::OfFile(static_cast<uint32_t>(next(5000000)));
    switch (next(4)) {
      case 0:
        links.Import(system, area, file);
        want[{false, system.serial, area}] += file;
        break;
      case 1:
        links.Export(system, area, file.Times(2));
        want[{true, system.serial, area}] += file.Times(2);
        break;
      case 2:
        kept += file;
        want[{false, kept_system.serial, ids[3]}] += file;
        break;
      default:
        links.ImportLater(system, area, file);
        want[{false, system.serial, area}] += file;
        break;
    }
  }
  links.Close();
  EXPECT_EQ(SumsOf(links), want);
}

}  // namespace
}  // namespace talvek

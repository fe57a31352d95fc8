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

TEST(LinkTableTest, EveryFileAddsUpWhetherItsSystemIsKeptWaitsOrTakesAPlace) {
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
  uint64_t seed = 12345;
  const auto next = [&seed](uint64_t below) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % below;
  };
  // Enough files to fill the batches, and the ones that wait, several times over: each echo
  // has links that send it most files, in no order, some that take a place now and then, and
  // many that send it one file.
  for (int i = 0; i < 200000; ++i) {
    const LinkAreaId area = ids[next(ids.size())];
    const uint64_t roll = next(20);
    const SystemStat& system = systems.At(roll < 12   ? area % 4
                                          : roll < 15 ? 10 + next(5)
                                                      : next(systems.Count()));
    const Traffic file = Traffic::OfFile(static_cast<uint32_t>(next(5000000)));
    if (next(3) == 0) {
      links.Export(system, area, file.Times(2));
      want[{true, system.serial, area}] += file.Times(2);
    } else {
      links.Import(system, area, file);
      want[{false, system.serial, area}] += file;
    }
  }
  // The largest files from one link, more than an echo holds before it hands them over.
  for (int i = 0; i < 3000; ++i) {
    const Traffic file = Traffic::OfFile(UINT32_MAX);
    links.Import(systems.At(299), ids[5], file);
    want[{false, systems.At(299).serial, ids[5]}] += file;
  }
  links.Close();
  EXPECT_EQ(SumsOf(links), want);
  // Each side's pairs per echo and per system, as counted while they came.
  for (const PairTraffic* side : {&links.Imports(), &links.Exports()}) {
    std::map<LinkAreaId, uint32_t> of_area;
    std::map<uint32_t, uint32_t> of_system;
    for (size_t k = 0; k < side->Count(); ++k) {
      ++of_area[side->At(k).area];
      ++of_system[side->At(k).system];
    }
    for (const LinkAreaId area : ids) EXPECT_EQ(side->PairsOfArea(area), of_area[area]);
    for (size_t s = 0; s < systems.Count(); ++s) {
      const uint32_t serial = systems.At(s).serial;
      EXPECT_EQ(side->PairsOfSystem(serial), of_system[serial]);
    }
  }
}

}  // namespace
}  // namespace talvek

#include "allfix/system_table.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace talvek {
namespace {

uint64_t WordOf(const NodeAddress& a) {
  return AddressKey(a).word;
}

TEST(SystemTableTest, SystemsSortByZoneNetNodeAndPointWhateverTheirBytes) {
  // Each number wins over all the numbers after it, at both ends of its range.
  const std::vector<NodeAddress> sorted = {{0, 0, 0, 0},
                                           {0, 0, 0, 65535},
                                           {0, 0, 1, 0},
                                           {0, 0, 65535, 65535},
                                           {0, 1, 0, 0},
                                           {0, 65535, 65535, 1},
                                           {1, 0, 0, 0},
                                           {2, 5000, 1, 256},
                                           {2, 5000, 256, 1},
                                           {256, 1, 1, 1},
                                           {65535, 0, 65535, 0},
                                           {65535, 65535, 0, 65535},
                                           {65535, 65535, 65535, 65535}};
  SystemTable table;
  for (size_t k = sorted.size(); k-- > 0;) {
    table.Entry(WordOf(sorted[(k * 5) % sorted.size()])).traffic.imports.count += 1;
  }
  ASSERT_EQ(table.Count(), sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    const SystemStat& got = table.At(i);
    EXPECT_EQ(std::tie(got.Zone, got.Net, got.Node, got.Point),
              std::tie(sorted[i].Zone, sorted[i].Net, sorted[i].Node, sorted[i].Point))
        << i;
    EXPECT_EQ(got.traffic.imports.count, 1) << i;
    EXPECT_EQ(table.Find(sorted[i]), &got);
  }
}

}  // namespace
}  // namespace talvek

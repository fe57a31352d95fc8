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

TEST(SystemTableTest, AnAddressThatHashesToAnEmptySlotIsAbsentUntilAdded) {
  // An empty slot holds a filler, a key that hashes to the next slot: the addresses that hash
  // to each slot of the index, as it grows, are first absent and then their own entries,
  // looked up through a finder and through the table.
  SystemTable table;
  SystemTable::Finder finder(table);
  std::vector<uint64_t> words;
  for (int bits = 6; bits <= 9; ++bits) {
    for (uint64_t slot = 0; slot < (uint64_t{1} << bits); slot += 7) {
      words.push_back(AddressKey::WithHash(slot << (64 - bits)).word);
    }
  }
  size_t added = 0;
  for (uint64_t word : words) {
    const bool present = table.Find(NodeAddress::FromWord(word)) != nullptr;
    EXPECT_EQ(finder.Find(word) != nullptr, present);
    SystemStat& entry = finder.Entry(word);
    EXPECT_EQ(WordOf(entry), word);
    entry.traffic.imports.count += 1;
    if (!present) ++added;
    EXPECT_EQ(table.Count(), added);
  }
  for (uint64_t word : words) {
    ASSERT_NE(finder.Find(word), nullptr);
    EXPECT_EQ(finder.Find(word), table.Find(NodeAddress::FromWord(word)));
  }
}

}  // namespace
}  // namespace talvek

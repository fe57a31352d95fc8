#include "allfix/sorted_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace talvek {
namespace {

struct Item {
  int key;
  int tag;
};

// Sorts by the key, and counts the keys made for the sort.
struct IntKey {
  int value = 0;
  bool operator==(const IntKey& other) const { return value == other.value; }
  uint64_t Hash() const { return static_cast<uint64_t>(value) * kHashMultiplier; }
  int SortKey() const {
    ++sort_keys;
    return value;
  }
  static inline int sort_keys = 0;
};

IntKey KeyOfItem(const Item& item) {
  return {item.key};
}

using IntTable = SortedTable<Item, IntKey, KeyOfItem>;

TEST(SortedTableTest, AppendedItemsAreInOrderWhenNextReadFoundAndStayInPlace) {
  IntTable table(2, 3);
  std::vector<Item*> stored;
  for (int key : {50, 10, 40, 20, 30}) {
    stored.push_back(&table.Append(std::make_unique<Item>(Item{key, key})));
  }
  ASSERT_EQ(table.Count(), 5u);
  IntKey::sort_keys = 0;
  for (size_t i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(table.At(i).key, 10 * (static_cast<int>(i) + 1));
  }
  EXPECT_EQ(IntKey::sort_keys, 5);     // one sort for all the appends
  EXPECT_EQ(stored[0], &table.At(4));  // items never move in memory
  EXPECT_EQ(table.Find({40}), stored[2]);
  EXPECT_EQ(table.Find({45}), nullptr);
  table.At(0);
  EXPECT_EQ(IntKey::sort_keys, 5);
}

TEST(SortedTableTest, ItemsAppendedInOrderNeedNoSort) {
  IntTable table(2, 3);
  for (int key = 2; key <= 40; key += 2) table.Append(std::make_unique<Item>(Item{key, 0}));
  IntKey::sort_keys = 0;
  EXPECT_EQ(table.At(19).key, 40);
  EXPECT_EQ(IntKey::sort_keys, 0);
  table.Append(std::make_unique<Item>(Item{5, 2}));
  EXPECT_EQ(table.At(2).tag, 2);
  EXPECT_GT(IntKey::sort_keys, 2);  // sorted once more
}

}  // namespace
}  // namespace talvek

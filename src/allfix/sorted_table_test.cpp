#include "allfix/sorted_table.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

struct Item {
  int key;
  int tag;
};

class IntTable : public SortedTable<Item> {
 public:
  IntTable() : SortedTable(2, 3) {}
  int Compare(const Item& a, const Item& b) const override {
    return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
  }
};

TEST(SortedTableTest, SearchGivesTheEqualItemOrTheInsertionPosition) {
  IntTable table;
  size_t index = 99;
  EXPECT_FALSE(table.Search({5, 0}, index));
  EXPECT_EQ(index, 0u);
  for (int key : {30, 10, 20, 40})
    EXPECT_EQ(table.Insert(std::make_unique<Item>(Item{key, 0})), nullptr);
  const struct {
    int key;
    bool found;
    size_t index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 1}, {20, true, 1},
               {30, true, 2}, {40, true, 3}, {45, false, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(table.Search({c.key, 0}, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
}

TEST(SortedTableTest, AnEqualItemIsRefusedAndHandedBack) {
  IntTable table;
  table.Insert(std::make_unique<Item>(Item{1, 1}));
  auto refused = table.Insert(std::make_unique<Item>(Item{1, 2}));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->tag, 2);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.At(0).tag, 1);
}

TEST(SortedTableTest, GrowsByItsStepAndStaysSorted) {
  IntTable table;
  EXPECT_EQ(table.Capacity(), 2u);
  for (int key = 20; key > 0; --key) table.Insert(std::make_unique<Item>(Item{key, 0}));
  ASSERT_EQ(table.Count(), 20u);
  for (size_t i = 0; i < table.Count(); ++i) EXPECT_EQ(table.At(i).key, static_cast<int>(i) + 1);
  EXPECT_GE(table.Capacity(), 20u);
}

TEST(SortedTableTest, AppendedItemsAreInOrderWhenNextRead) {
  IntTable table;
  std::vector<Item*> stored;
  for (int key : {50, 10, 40, 20, 30})
    stored.push_back(&table.Append(std::make_unique<Item>(Item{key, key})));
  size_t index;
  EXPECT_TRUE(table.Search({40, 0}, index));
  EXPECT_EQ(index, 3u);
  for (size_t i = 0; i < table.Count(); ++i)
    EXPECT_EQ(table.At(i).key, 10 * (static_cast<int>(i) + 1));
  EXPECT_EQ(stored[0], &table.At(4));  // items keep their place in memory
  EXPECT_NE(table.Insert(std::make_unique<Item>(Item{20, 0})), nullptr);
  EXPECT_EQ(table.Insert(std::make_unique<Item>(Item{25, 0})), nullptr);
  EXPECT_EQ(table.At(2).key, 25);
}

}  // namespace
}  // namespace talvek

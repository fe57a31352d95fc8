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
  mutable int sorts = 0;
  int taken = 0;

 protected:
  void Inserted(Item&) override { ++taken; }
  void Sort(std::vector<std::unique_ptr<Item>>& items) const override {
    ++sorts;
    std::vector<std::pair<int, Item*>> keyed;
    for (const auto& item : items) keyed.emplace_back(item->key, item.get());
    SortByKey(items, keyed);
  }
};

TEST(SortedTableTest, AppendedItemsAreInOrderWhenNextReadAndStayInPlace) {
  IntTable table;
  std::vector<Item*> stored;
  for (int key : {50, 10, 40, 20, 30}) {
    stored.push_back(&table.Append(std::make_unique<Item>(Item{key, key})));
  }
  EXPECT_EQ(table.taken, 5);
  ASSERT_EQ(table.Count(), 5u);
  for (size_t i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(table.At(i).key, 10 * (static_cast<int>(i) + 1));
  }
  EXPECT_EQ(stored[0], &table.At(4));  // items never move in memory
  EXPECT_EQ(table.sorts, 1);           // one sort for all the appends
  table.At(0);
  EXPECT_EQ(table.sorts, 1);
}

TEST(SortedTableTest, ItemsAppendedInOrderNeedNoSort) {
  IntTable table;
  for (int key = 2; key <= 40; key += 2) table.Append(std::make_unique<Item>(Item{key, 0}));
  table.Append(std::make_unique<Item>(Item{40, 1}));  // equal to the last: still in order
  EXPECT_EQ(table.At(19).key, 40);
  EXPECT_EQ(table.sorts, 0);
  // A key of its own: the order of equal keys after a sort is not fixed.
  table.Append(std::make_unique<Item>(Item{5, 2}));
  EXPECT_EQ(table.At(2).tag, 2);
  EXPECT_EQ(table.sorts, 1);
}

}  // namespace
}  // namespace talvek

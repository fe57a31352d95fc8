// The systems of the interval, sorted by zone, net, node and point.
#ifndef TALVEK_ALLFIX_SYSTEM_TABLE_H_
#define TALVEK_ALLFIX_SYSTEM_TABLE_H_

#include "allfix/sorted_table.h"
#include "allfix/system_stat.h"

namespace talvek {

class SystemTable : public SortedTable<SystemStat> {
 public:
  static constexpr size_t kInitialCapacity = 8;
  static constexpr size_t kGrowthStep = 8;

  SystemTable() : SortedTable(kInitialCapacity, kGrowthStep) {}

  int Compare(const SystemStat& a, const SystemStat& b) const override;
  // Adds the item's counters to the entry of its address, or stores a copy as a new entry.
  virtual void AddOrMerge(const SystemStat& item);
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_TABLE_H_

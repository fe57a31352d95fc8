// The systems of the interval, sorted by zone, net, node and point.
#ifndef TALVEK_ALLFIX_SYSTEM_TABLE_H_
#define TALVEK_ALLFIX_SYSTEM_TABLE_H_

#include "allfix/hash_index.h"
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
  // The entry of the address, null when there is none.
  SystemStat* Find(const NodeAddress& address) const { return index_.Find(AddressKey(address)); }

 protected:
  void Inserted(SystemStat& item) override;

 private:
  // The four numbers of an address in one word.
  struct AddressKey {
    explicit AddressKey(const NodeAddress& a)
        : word(uint64_t{a.Zone} << 48 | uint64_t{a.Net} << 32 | uint64_t{a.Node} << 16 | a.Point) {}
    AddressKey() = default;
    bool operator==(const AddressKey& other) const { return word == other.word; }
    uint64_t Hash() const { return word * kHashMultiplier; }
    uint64_t word = 0;
  };

  HashIndex<AddressKey, SystemStat> index_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_TABLE_H_

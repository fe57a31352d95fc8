// The systems of the interval, sorted by zone, net, node and point.
#ifndef TALVEK_ALLFIX_SYSTEM_TABLE_H_
#define TALVEK_ALLFIX_SYSTEM_TABLE_H_

#include "allfix/byte_order.h"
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
  // Adds the item's counters to the entry of its address, a new one when there is none.
  void AddOrMerge(const SystemStat& item) {
    SystemStat& entry = Entry(AddressKey(item).word);
    entry.AddImport(item.ImportCount, item.ImportSize, item.ImportBytes);
    entry.AddExport(item.ExportCount, item.ExportSize, item.ExportBytes);
  }
  // The entry of an address as the files hold it (eight bytes read as one little-endian word),
  // added with no traffic when there is none.
  SystemStat& Entry(uint64_t word) {
    if (SystemStat* entry = index_.Find(AddressKey(word))) return *entry;
    return AddNew(NodeAddress::FromWord(word));
  }
  // The entry of the address, null when there is none.
  SystemStat* Find(const NodeAddress& address) const { return index_.Find(AddressKey(address)); }

 protected:
  void Inserted(SystemStat& item) override;
  void Sort(std::vector<std::unique_ptr<SystemStat>>& items) const override;

 private:
  // The four numbers of an address in one word, in the order of their bytes in the files.
  struct AddressKey {
    explicit AddressKey(const NodeAddress& a)
        : word(uint64_t{a.Point} << 48 | uint64_t{a.Node} << 32 | uint64_t{a.Net} << 16 | a.Zone) {}
    explicit AddressKey(uint64_t encoded) : word(encoded) {}
    AddressKey() = default;
    bool operator==(const AddressKey& other) const { return word == other.word; }
    uint64_t Hash() const { return word * kHashMultiplier; }
    uint64_t word = 0;
  };

  SystemStat& AddNew(const NodeAddress& address);

  HashIndex<AddressKey, SystemStat> index_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_TABLE_H_

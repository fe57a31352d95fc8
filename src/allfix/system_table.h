// The systems of the interval, sorted by zone, net, node and point.
#ifndef TALVEK_ALLFIX_SYSTEM_TABLE_H_
#define TALVEK_ALLFIX_SYSTEM_TABLE_H_

#include <cstdint>

#include "allfix/hash_index.h"
#include "allfix/sorted_table.h"
#include "allfix/system_stat.h"

namespace talvek {

// The four numbers of an address in one word, in the order of their bytes in the files.
struct AddressKey {
  AddressKey() = default;
  explicit AddressKey(const NodeAddress& a)
      : word(uint64_t{a.Point} << 48 | uint64_t{a.Node} << 32 | uint64_t{a.Net} << 16 | a.Zone) {}
  explicit AddressKey(uint64_t encoded) : word(encoded) {}
  bool operator==(const AddressKey& other) const { return word == other.word; }
  uint64_t Hash() const { return word * kHashMultiplier; }
  static AddressKey WithHash(uint64_t hash) { return AddressKey(hash * kHashInverse); }
  // Zone first, point last.
  uint64_t SortKey() const {
    return (word & 0xFFFF) << 48 | (word >> 16 & 0xFFFF) << 32 | (word >> 32 & 0xFFFF) << 16 |
           word >> 48;
  }
  uint64_t word = 0;
};

inline AddressKey SystemKey(const SystemStat& system) {
  return AddressKey(system);
}

class SystemTable : public SortedTable<SystemStat, AddressKey, SystemKey> {
 public:
  static constexpr size_t kInitialCapacity = 8;
  static constexpr size_t kGrowthStep = 8;

  SystemTable() : SortedTable(kInitialCapacity, kGrowthStep) {}

  // Adds the item's traffic to the entry of its address, a new one when there is none.
  void AddOrMerge(const SystemStat& item) { Entry(AddressKey(item).word).traffic += item.traffic; }
  // The entry of an address as the files hold it (eight bytes read as one little-endian word),
  // added with no traffic when there is none.
  SystemStat& Entry(uint64_t word) {
    if (SystemStat* entry = SortedTable::Find(AddressKey(word))) return *entry;
    return AddNew(word);
  }
  // Entry for the many lookups of one history entry: its index is read once, and again only
  // after an address that the table lacked was added.
  class Finder {
   public:
    explicit Finder(SystemTable& table) : table_(&table), view_(table.Snapshot()) {}
    // Null when the table lacks the address.
    SystemStat* Find(uint64_t word) const { return view_.Find(AddressKey(word)); }
    SystemStat& Entry(uint64_t word) {
      if (SystemStat* entry = view_.Find(AddressKey(word))) [[likely]]
        return *entry;
      return Add(word);
    }

   private:
    SystemStat& Add(uint64_t word) {
      SystemStat& entry = table_->AddNew(word);
      view_ = table_->Snapshot();
      return entry;
    }
    SystemTable* table_;
    HashIndex<AddressKey, SystemStat>::View view_;
  };

  // The entry of the address, null when there is none.
  SystemStat* Find(const NodeAddress& address) const {
    return SortedTable::Find(AddressKey(address));
  }

 private:
  [[gnu::noinline]] SystemStat& AddNew(uint64_t word);
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SYSTEM_TABLE_H_

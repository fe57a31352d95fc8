// A growable array of owned items, found through a hash index of their keys and read in the
// order of those same keys. Key needs operator==, a member Hash() whose high bits are well
// mixed (for the index) and a member SortKey() whose operator< is the table's order; KeyOf
// gives an item's key.
#ifndef TALVEK_ALLFIX_SORTED_TABLE_H_
#define TALVEK_ALLFIX_SORTED_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "allfix/hash_index.h"

namespace talvek {

template <typename T, typename Key, Key (*KeyOf)(const T&)>
class SortedTable {
 public:
  SortedTable(size_t capacity, size_t growth_step) : growth_step_(growth_step) {
    items_.reserve(capacity);
  }
  SortedTable(const SortedTable&) = delete;
  SortedTable& operator=(const SortedTable&) = delete;

  // The item of that key, null when there is none.
  T* Find(const Key& key) const { return index_.Find(key); }
  // Its index as it stands, until the next Append (see HashIndex::View).
  typename HashIndex<Key, T>::View Snapshot() const { return index_.Snapshot(); }

  // Stores an item whose key the table does not hold yet. Putting it in its place waits until
  // the table is next read, so that many appends cost one sort instead of many moves; the
  // item itself never moves in memory.
  T& Append(std::unique_ptr<T> item) {
    Reserve();
    const Key key = KeyOf(*item);
    if (!items_.empty() && key.SortKey() < KeyOf(*items_.back()).SortKey()) ordered_ = false;
    items_.push_back(std::move(item));
    index_.Add(key, items_.back().get());
    return *items_.back();
  }

  size_t Count() const { return items_.size(); }
  T& At(size_t index) {
    Order();
    return *items_[index];
  }
  const T& At(size_t index) const {
    Order();
    return *items_[index];
  }

 private:
  void Reserve() {
    // At least the growth step, and geometric so that a large table grows in few steps.
    if (items_.size() == items_.capacity()) {
      items_.reserve(std::max(items_.capacity() + growth_step_, items_.capacity() * 2));
    }
  }

  // Sorts by keys made once for each item: comparing two keys is far cheaper than reading
  // two items.
  void Order() const {
    if (ordered_) return;
    using SortKey = decltype(std::declval<Key>().SortKey());
    std::vector<std::pair<SortKey, T*>> keyed;
    keyed.reserve(items_.size());
    for (const auto& item : items_) keyed.emplace_back(KeyOf(*item).SortKey(), item.get());
    std::sort(keyed.begin(), keyed.end());
    for (auto& item : items_) item.release();
    for (size_t k = 0; k < items_.size(); ++k) items_[k].reset(keyed[k].second);
    ordered_ = true;
  }

  mutable std::vector<std::unique_ptr<T>> items_;
  mutable bool ordered_ = true;
  size_t growth_step_;
  HashIndex<Key, T> index_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SORTED_TABLE_H_

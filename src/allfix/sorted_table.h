// A growable array of owned items kept in the order of the table's Compare.
#ifndef TALVEK_ALLFIX_SORTED_TABLE_H_
#define TALVEK_ALLFIX_SORTED_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace talvek {

template <typename T>
class SortedTable {
 public:
  SortedTable(size_t capacity, size_t growth_step) : growth_step_(growth_step) {
    items_.reserve(capacity);
  }
  virtual ~SortedTable() = default;
  SortedTable(const SortedTable&) = delete;
  SortedTable& operator=(const SortedTable&) = delete;

  // -1, 0 or 1 as a is below, equal to or above b.
  virtual int Compare(const T& a, const T& b) const = 0;

  // Stores an item that the caller knows to be absent (the tables find their items through an
  // index of their own). Putting it in its place waits until the table is next read, so that
  // many appends cost one sort instead of many moves.
  T& Append(std::unique_ptr<T> item) {
    Reserve();
    if (!items_.empty() && Compare(*items_.back(), *item) > 0) ordered_ = false;
    items_.push_back(std::move(item));
    Inserted(*items_.back());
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

 protected:
  // Called for every item the table takes; items never move in memory once stored.
  virtual void Inserted(T&) = 0;
  // Puts the items in the order of Compare, by keys of the table's own that sort the same way.
  virtual void Sort(std::vector<std::unique_ptr<T>>& items) const = 0;
  // Sorts the items by keys made for them, one pair for each item: comparing two keys is far
  // cheaper than reading two items.
  template <typename Key>
  static void SortByKey(std::vector<std::unique_ptr<T>>& items,
                        std::vector<std::pair<Key, T*>>& keyed) {
    std::sort(keyed.begin(), keyed.end());
    for (auto& item : items) item.release();
    for (size_t k = 0; k < items.size(); ++k) items[k].reset(keyed[k].second);
  }

 private:
  void Reserve() {
    // At least the growth step, and geometric so that a large table grows in few steps.
    if (items_.size() == items_.capacity()) {
      items_.reserve(std::max(items_.capacity() + growth_step_, items_.capacity() * 2));
    }
  }

  void Order() const {
    if (ordered_) return;
    Sort(items_);
    ordered_ = true;
  }

  mutable std::vector<std::unique_ptr<T>> items_;
  mutable bool ordered_ = true;
  size_t growth_step_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SORTED_TABLE_H_

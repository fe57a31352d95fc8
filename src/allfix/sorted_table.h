// A growable array of owned items kept in the order of the table's Compare.
#ifndef TALVEK_ALLFIX_SORTED_TABLE_H_
#define TALVEK_ALLFIX_SORTED_TABLE_H_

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

  // True when an equal item is present; index is that item's or the insertion position.
  bool Search(const T& key, size_t& index) const {
    bool found = false;
    ptrdiff_t lo = 0;
    ptrdiff_t hi = static_cast<ptrdiff_t>(items_.size()) - 1;
    while (lo <= hi) {
      const ptrdiff_t mid = (lo + hi) / 2;
      const int c = Compare(*items_[static_cast<size_t>(mid)], key);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) {
          found = true;
          lo = mid;
        }
      }
    }
    index = static_cast<size_t>(lo);
    return found;
  }

  // Stores the item unless an equal one is present; then the item is handed back.
  std::unique_ptr<T> Insert(std::unique_ptr<T> item) {
    size_t index;
    if (Search(*item, index)) return item;
    InsertAt(index, std::move(item));
    return nullptr;
  }

  // index must come from a Search for this item that found nothing.
  T& InsertAt(size_t index, std::unique_ptr<T> item) {
    if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + growth_step_);
    return **items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), std::move(item));
  }

  size_t Count() const { return items_.size(); }
  T& At(size_t index) { return *items_[index]; }
  const T& At(size_t index) const { return *items_[index]; }
  size_t Capacity() const { return items_.capacity(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
  size_t growth_step_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SORTED_TABLE_H_

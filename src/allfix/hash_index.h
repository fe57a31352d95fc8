// An open-addressing index from a key to the table item that holds it. The sorted table
// keeps the order; this finds an item in a probe or two instead of a binary search, and holds
// the keys itself so that a probe reads no item.
#ifndef TALVEK_ALLFIX_HASH_INDEX_H_
#define TALVEK_ALLFIX_HASH_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvek {

// Multiplicative hashing: the high bits of the product depend on every bit of the key, and the
// index takes its slot from them.
inline constexpr uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ULL;
inline constexpr uint64_t kHashMultiplier2 = 0xC2B2AE3D27D4EB4FULL;

// Key needs operator== and a member Hash() whose high bits are well mixed.
template <typename Key, typename T>
class HashIndex {
 public:
  HashIndex() : slots_(size_t{1} << kInitialBits) {}

  T* Find(const Key& key) const {
    const Slot* slots = slots_.data();
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      // The key first, so that a key in its home slot costs one test: an empty slot that
      // compares equal (its key is Key{}) ends the probe with its null item, as it must.
      const Slot& slot = slots[i];
      if (slot.key == key) [[likely]]
        return slot.item;
      if (slot.item == nullptr) return nullptr;
    }
  }

  // The key must not be present yet.
  void Add(const Key& key, T* item) {
    // At most a quarter full: nearly every key then lies in its home slot. Fuller, a key is
    // often a slot or two further on, at random, and the branch on it is mispredicted about
    // as often; that cost more than the larger table does.
    if (4 * (count_ + 1) > slots_.size()) Grow();
    Place(key, item);
    ++count_;
  }

 private:
  static constexpr unsigned kInitialBits = 6;

  struct Slot {
    Key key{};
    T* item = nullptr;
  };

  size_t Home(const Key& key) const { return static_cast<size_t>(key.Hash() >> shift_); }

  void Place(const Key& key, T* item) {
    size_t i = Home(key);
    while (slots_[i].item != nullptr) i = (i + 1) & mask_;
    slots_[i] = {key, item};
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    mask_ = static_cast<uint32_t>(slots_.size() - 1);
    for (const Slot& slot : old) {
      if (slot.item != nullptr) Place(slot.key, slot.item);
    }
  }

  std::vector<Slot> slots_;
  // slots_.size() is 2^(64 - shift_). Of 32 bits, which the counts that the tables add to (64
  // bits, signed) cannot alias: read once for the probes of a whole entry.
  uint32_t shift_ = 64 - kInitialBits;
  uint32_t mask_ = (uint32_t{1} << kInitialBits) - 1;
  size_t count_ = 0;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HASH_INDEX_H_

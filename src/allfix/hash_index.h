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

// The inverse of an odd multiplier modulo 2^64 (Newton's iteration doubles the bits that are
// right, from the 3 of x = m on): a key of a chosen hash, for the fillers of HashIndex.
constexpr uint64_t MultiplicativeInverse(uint64_t m) {
  uint64_t x = m;
  for (int i = 0; i < 5; ++i) x *= 2 - m * x;
  return x;
}
inline constexpr uint64_t kHashInverse = MultiplicativeInverse(kHashMultiplier);
static_assert(kHashMultiplier * kHashInverse == 1);

// Key needs operator== and a member Hash() whose high bits are well mixed. A Key that has a
// static WithHash(h), a key whose Hash() is h, lets a probe that finds the key take its item
// as it stands: an empty slot then holds a filler, a key whose home is the next slot, which no
// probe that reaches the empty slot can be looking for (it would have started at the next
// slot and gone round the whole table, which is never full). Without it, an empty slot holds
// Key{}, which a probe for Key{} finds with its null item.
template <typename Key, typename T>
class HashIndex {
  static constexpr bool kFillers = requires(uint64_t h) { Key::WithHash(h); };

 public:
  HashIndex() : keys_(size_t{1} << kInitialBits), items_(size_t{1} << kInitialBits) { Fill(); }

  // The index as it stands, for the probes between two additions: a copy that a loop keeps in
  // registers where the index's own members would be read again after every store that might
  // be an addition. An addition (it may grow the index) leaves the copy stale.
  class View {
   public:
    // The key first, so that a key in its home slot costs one test: an empty slot that
    // compares equal (its key is Key{}) ends the probe with its null item, as it must. The
    // home slot apart, so that the usual probe neither jumps into a loop nor reads the mask.
    T* Find(const Key& key) const {
      size_t i = static_cast<size_t>(key.Hash() >> shift_);
      if (keys_[i] == key) [[likely]]
        return Held(i);
      while (items_[i] != nullptr) {
        i = (i + 1) & mask_;
        if (keys_[i] == key) return Held(i);
      }
      return nullptr;
    }

   private:
    friend class HashIndex;
    // The item of a slot whose key is the one looked for: never null where there are fillers,
    // which the caller's test for an absent key then need not repeat.
    T* Held(size_t i) const {
      T* item = items_[i];
      if constexpr (kFillers) {
        if (item == nullptr) __builtin_unreachable();
      }
      return item;
    }
    View(const Key* keys, T* const* items, uint32_t shift, uint32_t mask)
        : keys_(keys), items_(items), shift_(shift), mask_(mask) {}
    // Keys and items apart: a slot of a key of one word is then found by one scaled index.
    const Key* keys_;
    T* const* items_;
    uint32_t shift_;
    uint32_t mask_;
  };

  View Snapshot() const { return View(keys_.data(), items_.data(), shift_, mask_); }
  T* Find(const Key& key) const { return Snapshot().Find(key); }

  // The key must not be present yet.
  void Add(const Key& key, T* item) {
    // At most a quarter full: nearly every key then lies in its home slot. Fuller, a key is
    // often a slot or two further on, at random, and the branch on it is mispredicted about
    // as often; that cost more than the larger table does.
    if (4 * (count_ + 1) > keys_.size()) Grow();
    Place(key, item);
    ++count_;
  }

 private:
  static constexpr unsigned kInitialBits = 6;

  size_t Home(const Key& key) const { return static_cast<size_t>(key.Hash() >> shift_); }

  void Place(const Key& key, T* item) {
    size_t i = Home(key);
    while (items_[i] != nullptr) i = (i + 1) & mask_;
    keys_[i] = key;
    items_[i] = item;
  }

  // Every slot empty, with its filler where there are fillers.
  void Fill() {
    if constexpr (kFillers) {
      for (size_t i = 0; i < keys_.size(); ++i) {
        keys_[i] = Key::WithHash(uint64_t{(i + 1) & mask_} << shift_);
      }
    }
  }

  void Grow() {
    std::vector<Key> old_keys(keys_.size() * 2);
    std::vector<T*> old_items(items_.size() * 2);
    old_keys.swap(keys_);
    old_items.swap(items_);
    --shift_;
    mask_ = static_cast<uint32_t>(keys_.size() - 1);
    Fill();
    for (size_t k = 0; k < old_items.size(); ++k) {
      if (old_items[k] != nullptr) Place(old_keys[k], old_items[k]);
    }
  }

  // Of one size, 2^(64 - shift_); an empty slot holds a null item and a filler or Key{}.
  std::vector<Key> keys_;
  std::vector<T*> items_;
  // Of 32 bits, which the counts that the tables add to (64 bits, signed) cannot alias.
  uint32_t shift_ = 64 - kInitialBits;
  uint32_t mask_ = (uint32_t{1} << kInitialBits) - 1;
  size_t count_ = 0;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HASH_INDEX_H_

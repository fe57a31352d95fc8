// The traffic of each system in each file echo: the files a system sent us in an echo, and the
// copies we sent it. A hub's links take from a few echoes each, so the pairs are few against
// the entries, and each is kept once per side that it has.
#ifndef TALVEK_ALLFIX_LINK_TABLE_H_
#define TALVEK_ALLFIX_LINK_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "allfix/area_stat.h"
#include "allfix/hash_index.h"
#include "allfix/system_stat.h"
#include "allfix/traffic.h"

namespace talvek {

// One side's traffic per pair of a system and an echo, found through an index of 32-bit slots
// that holds no keys: a pair is 40 bytes and at most four slots.
class PairTraffic {
 public:
  struct Record {
    const SystemStat* system = nullptr;
    const AreaStat* area = nullptr;
    Traffic traffic;
  };

  PairTraffic() : slots_(size_t{1} << kInitialBits) {}

  // The pair's traffic, with traffic added; it stays in place.
  Traffic& Add(const SystemStat& system, const AreaStat& area, const Traffic& traffic) {
    for (size_t i = Home(&system, &area);; i = (i + 1) & mask_) {
      const uint32_t slot = slots_[i];
      if (slot == 0) return AddNew(i, system, area, traffic);
      Record& record = At(slot - 1);
      if (record.system == &system && record.area == &area) {
        record.traffic += traffic;
        return record.traffic;
      }
    }
  }

  size_t Count() const { return count_; }
  const Record& At(size_t index) const { return blocks_[index / kBlock][index % kBlock]; }

 private:
  static constexpr unsigned kInitialBits = 8;
  static constexpr size_t kBlock = 4096;  // 160 KiB, mapped apart from the tables

  Record& At(size_t index) { return blocks_[index / kBlock][index % kBlock]; }

  size_t Home(const SystemStat* system, const AreaStat* area) const {
    const uint64_t hash = reinterpret_cast<uintptr_t>(system) * kHashMultiplier ^
                          reinterpret_cast<uintptr_t>(area) * kHashMultiplier2;
    return static_cast<size_t>(hash >> (64 - bits_));
  }

  [[gnu::noinline]] Traffic& AddNew(size_t slot, const SystemStat& system, const AreaStat& area,
                                    const Traffic& traffic);
  void Grow();

  // Blocks, so that the records never move and a large table is never copied.
  std::vector<std::unique_ptr<Record[]>> blocks_;
  std::vector<uint32_t> slots_;  // a record's index plus 1; 0 is empty
  unsigned bits_ = kInitialBits;
  size_t mask_ = (size_t{1} << kInitialBits) - 1;
  size_t count_ = 0;
};

class LinkTable {
 public:
  Traffic& Import(const SystemStat& from, const AreaStat& area, const Traffic& file) {
    return imports_.Add(from, area, file);
  }
  void Export(const SystemStat& to, const AreaStat& area, const Traffic& files) {
    exports_.Add(to, area, files);
  }

  const PairTraffic& Imports() const { return imports_; }
  const PairTraffic& Exports() const { return exports_; }

 private:
  PairTraffic imports_;
  PairTraffic exports_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_LINK_TABLE_H_

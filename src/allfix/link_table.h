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

// An echo as the links table knows it: its place in the order in which the table met them.
using LinkAreaId = uint32_t;

// One side's traffic per pair of a system and an echo, found through an index of 32-bit slots
// that holds no keys: a pair is 32 bytes and at most four slots.
class PairTraffic {
 public:
  struct Record {
    uint32_t system = 0;  // its serial in the system table
    LinkAreaId area = 0;
    Traffic traffic;
  };

  PairTraffic() : slots_(size_t{1} << kInitialBits) {}

  // Traffic of a system in an echo, to be added to their pair's.
  using Addition = Record;

  // The pair's traffic, with traffic added; it stays in place.
  Traffic& Add(uint32_t system, LinkAreaId area, const Traffic& traffic) {
    for (size_t i = Home(system, area);; i = (i + 1) & mask_) {
      const uint32_t slot = slots_[i];
      if (slot == 0) return AddNew(i, system, area, traffic);
      Record& record = At(slot - 1);
      if (record.system == system && record.area == area) {
        record.traffic += traffic;
        return record.traffic;
      }
    }
  }
  // Each in turn, their slots and records asked for a few additions ahead.
  void AddAll(const std::vector<Addition>& additions);
  // Gives back the index's memory once every pair is in: Add must not follow.
  void DropIndex() { slots_ = {}; }

  size_t Count() const { return count_; }
  const Record& At(size_t index) const { return blocks_[index / kBlock][index % kBlock]; }

 private:
  static constexpr unsigned kInitialBits = 8;
  static constexpr size_t kBlock = 4096;  // 128 KiB, mapped apart from the tables

  Record& At(size_t index) { return blocks_[index / kBlock][index % kBlock]; }

  size_t Home(uint32_t system, LinkAreaId area) const {
    const uint64_t hash = (uint64_t{system} << 32 | area) * kHashMultiplier;
    return static_cast<size_t>(hash >> (64 - bits_));
  }

  [[gnu::noinline]] Traffic& AddNew(size_t slot, uint32_t system, LinkAreaId area,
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
  // The echo's id, the same for every call with it; it must outlive the table.
  LinkAreaId AddArea(const AreaStat& area) {
    areas_.push_back(&area);
    return static_cast<LinkAreaId>(areas_.size() - 1);
  }
  const AreaStat& Area(LinkAreaId id) const { return *areas_[id]; }
  size_t AreaCount() const { return areas_.size(); }

  Traffic& Import(const SystemStat& from, LinkAreaId area, const Traffic& file) {
    return imports_.Add(from.serial, area, file);
  }
  // An import that can wait: the pairs of a hub's echoes and the systems that send them a file
  // now and then are many, and far apart in memory; found together, their lookups overlap.
  void ImportLater(const SystemStat& from, LinkAreaId area, const Traffic& file) {
    later_.push_back({from.serial, area, file});
    if (later_.size() == kLater) ImportWaiting();
  }
  void Export(const SystemStat& to, LinkAreaId area, const Traffic& files) {
    exports_.Add(to.serial, area, files);
  }
  // The counting is over: what waits is counted, and no pair is added from now on.
  void Close() {
    ImportWaiting();
    later_ = {};
    imports_.DropIndex();
    exports_.DropIndex();
  }

  const PairTraffic& Imports() const { return imports_; }
  const PairTraffic& Exports() const { return exports_; }

 private:
  static constexpr size_t kLater = 4096;  // 128 KiB

  void ImportWaiting() {
    imports_.AddAll(later_);
    later_.clear();
  }

  std::vector<const AreaStat*> areas_;  // by id
  std::vector<PairTraffic::Addition> later_;
  PairTraffic imports_;
  PairTraffic exports_;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_LINK_TABLE_H_

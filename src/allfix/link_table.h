// The traffic of each system in each file echo: the files a system sent us in an echo, and the
// copies we sent it. A hub's links take from a few echoes each, so the pairs are few against
// the entries, and each is kept once per side that it has.
#ifndef TALVEK_ALLFIX_LINK_TABLE_H_
#define TALVEK_ALLFIX_LINK_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "allfix/area_stat.h"
#include "allfix/hash_index.h"
#include "allfix/system_stat.h"
#include "allfix/traffic.h"
#include "base/work_thread.h"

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

  // Adds traffic to the pair's.
  void Add(uint32_t system, LinkAreaId area, const Traffic& traffic) {
    for (size_t i = Home(system, area);; i = (i + 1) & mask_) {
      const uint32_t slot = slots_[i];
      if (slot == 0) return AddNew(i, system, area, traffic);
      Record& record = At(slot - 1);
      if (record.system == system && record.area == area) {
        record.traffic += traffic;
        return;
      }
    }
  }
  // Each in turn, their slots and records asked for a few additions ahead.
  void AddAll(std::span<const Addition> additions);
  // Gives back the index's memory once every pair is in: Add must not follow.
  void DropIndex() { slots_ = {}; }

  size_t Count() const { return count_; }
  const Record& At(size_t index) const { return blocks_[index / kBlock][index % kBlock]; }
  // The pairs of an echo, and of a system by its serial.
  uint32_t PairsOfArea(LinkAreaId area) const {
    return area < pairs_of_area_.size() ? pairs_of_area_[area] : 0;
  }
  uint32_t PairsOfSystem(uint32_t system) const {
    return system < pairs_of_system_.size() ? pairs_of_system_[system] : 0;
  }

 private:
  static constexpr unsigned kInitialBits = 8;
  static constexpr size_t kBlock = 4096;  // 128 KiB, mapped apart from the tables

  Record& At(size_t index) { return blocks_[index / kBlock][index % kBlock]; }

  size_t Home(uint32_t system, LinkAreaId area) const {
    const uint64_t hash = (uint64_t{system} << 32 | area) * kHashMultiplier;
    return static_cast<size_t>(hash >> (64 - bits_));
  }

  [[gnu::noinline]] void AddNew(size_t slot, uint32_t system, LinkAreaId area,
                                const Traffic& traffic);
  void Grow();

  // Blocks, so that the records never move and a large table is never copied.
  std::vector<std::unique_ptr<Record[]>> blocks_;
  std::vector<uint32_t> slots_;  // a record's index plus 1; 0 is empty
  // Counted as the pairs come, so that the report orders them with a single read of them.
  std::vector<uint32_t> pairs_of_area_;
  std::vector<uint32_t> pairs_of_system_;
  unsigned bits_ = kInitialBits;
  size_t mask_ = (size_t{1} << kInitialBits) - 1;
  size_t count_ = 0;
};

// The imports of each echo, by the systems that send them. A hub's echo takes most of its
// files from the same few links, so an echo keeps the files of the systems that sent it most
// beside their serials, in one cache line, and hands them to the pairs now and then: a file
// from one of them touches that line and no pair.
class ImportCounter {
 public:
  // A file that the system sent us in the echo, of that size.
  struct Import {
    uint32_t system;
    LinkAreaId area;
    uint32_t size;
  };

  // Each in turn; their echoes' ids are below areas.
  void AddAll(std::span<const Import> imports, size_t areas) {
    if (areas > kept_.size()) kept_.resize(areas);
    // Nothing below resizes the echoes, so that where they lie is loaded once.
    Kept* const kept_of = kept_.data();
    for (const Import& import : imports) {
      Kept& kept = kept_of[import.area];
      // Which kept system it is, without a branch per place: a hub's files come from its kept
      // links in no order that a branch could predict. The place is 0 unless another matches,
      // and one test tells a kept system.
      size_t place = 0;
      for (size_t i = 1; i < Kept::kPlaces; ++i) place |= (kept.origins[i] == import.system) * i;
      const Traffic file = Traffic::OfFile(import.size);
      if (kept.origins[place] == import.system) [[likely]] {
        Pend(import.area, kept, place, file);
      } else {
        AddOther(import.area, kept, import.system, file);
      }
    }
  }
  // Hands everything over to the pairs, which take no more files from then on.
  void Close();

  const PairTraffic& Pairs() const { return pairs_; }

 private:
  struct alignas(64) Kept {
    static constexpr size_t kPlaces = 3;
    static constexpr uint32_t kNone = UINT32_MAX;  // no system kept there
    // A kept system's files not handed to the pairs yet, in fields that fit with the serials
    // in the line.
    struct Pending {
      uint64_t bytes = 0;
      uint32_t kilobytes = 0;
      uint32_t count = 0;
    };
    static constexpr uint32_t kMostPending = 1023;
    uint32_t origins[kPlaces] = {kNone, kNone, kNone};  // the systems' serials
    uint32_t candidate = kNone;                         // the last system that it did not keep
    Pending pending[kPlaces];
  };
  static constexpr size_t kLater = 4096;  // 128 KiB

  // A file to the kept system's pending ones, which are handed over at kMostPending: their
  // kilobytes then fit their field, since a file has less than 2^22.
  void Pend(LinkAreaId area, Kept& kept, size_t place, const Traffic& file) {
    Kept::Pending& p = kept.pending[place];
    p.bytes += static_cast<uint64_t>(file.bytes);
    p.kilobytes += static_cast<uint32_t>(file.kilobytes);
    if (++p.count == Kept::kMostPending) [[unlikely]]
      Flush(area, kept, place);
  }
  void Flush(LinkAreaId area, Kept& kept, size_t place);
  void AddOther(LinkAreaId area, Kept& kept, uint32_t system, const Traffic& file);

  std::vector<Kept> kept_;  // by echo
  // The files of systems that an echo does not keep: the pairs of a hub's echoes and the
  // systems that send them a file now and then are many, and far apart in memory; found
  // together, their lookups overlap.
  std::vector<PairTraffic::Addition> later_;
  PairTraffic pairs_;
};

// The counting of the pairs goes on beside the scan, on a thread of the table's own: the scan
// hands it each system's traffic in each echo a batch at a time.
class LinkTable {
 public:
  LinkTable();

  // The echo's id, the same for every call with it; it must outlive the table.
  LinkAreaId AddArea(const AreaStat& area) {
    areas_.push_back(&area);
    return static_cast<LinkAreaId>(areas_.size() - 1);
  }
  const AreaStat& Area(LinkAreaId id) const { return *areas_[id]; }
  size_t AreaCount() const { return areas_.size(); }

  // One file, Traffic::OfFile of its size, that the system sent us in the echo.
  void Import(const SystemStat& from, LinkAreaId area, const Traffic& file) {
    *next_import_++ = {from.serial, area, static_cast<uint32_t>(file.bytes)};
    if (next_import_ == imports_end_) [[unlikely]]
      HandOver();
  }
  void Export(const SystemStat& to, LinkAreaId area, const Traffic& files) {
    *next_export_++ = {to.serial, area, files};
    if (next_export_ == exports_end_) [[unlikely]]
      HandOver();
  }
  // The counting is over: what waits is counted, and no pair is added from now on. Throws what
  // the counting threw.
  void Close();

  // After Close.
  const PairTraffic& Imports() const { return imports_.Pairs(); }
  const PairTraffic& Exports() const { return exports_; }

 private:
  using ImportEntry = ImportCounter::Import;
  static constexpr size_t kBatchImports = 16384;  // 192 KiB
  static constexpr size_t kBatchExports = 4096;   // 128 KiB
  // Their memory is taken as it is filled: a hub's exports are few.
  struct Batch {
    std::unique_ptr<ImportEntry[]> imports =
        std::make_unique_for_overwrite<ImportEntry[]>(kBatchImports);
    std::unique_ptr<PairTraffic::Addition[]> exports =
        std::make_unique_for_overwrite<PairTraffic::Addition[]>(kBatchExports);
    size_t import_count = 0;
    size_t export_count = 0;
    size_t area_count = 0;  // the echoes met when it was handed over
  };

  // The filling batch to the thread, once it is done with the one to be filled next.
  void HandOver();
  void Fill(Batch& batch);
  void Count(Batch& batch);

  std::vector<const AreaStat*> areas_;  // by id
  // One filling and the others with the thread: it shares its core with the helper that
  // populates the history's pages, and a batch or two more in hand keeps the scan from
  // waiting while that runs.
  static constexpr size_t kBatches = 4;
  Batch batches_[kBatches];
  size_t filling_ = 0;
  // In the filling batch: the next entries' places, and their ends.
  ImportEntry* next_import_;
  ImportEntry* imports_end_;
  PairTraffic::Addition* next_export_;
  PairTraffic::Addition* exports_end_;
  // The thread's, until Close.
  ImportCounter imports_;
  PairTraffic exports_;
  WorkThread counting_{kBatches - 2};  // last: it ends before what it counts into
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_LINK_TABLE_H_

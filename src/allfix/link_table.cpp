#include "allfix/link_table.h"

#include "base/read_soon.h"

namespace talvek {

void PairTraffic::AddNew(size_t slot, uint32_t system, LinkAreaId area, const Traffic& traffic) {
  if (count_ % kBlock == 0) blocks_.push_back(std::make_unique<Record[]>(kBlock));
  Record& record = At(count_);
  record = {system, area, traffic};
  slots_[slot] = static_cast<uint32_t>(++count_);
  if (area >= pairs_of_area_.size()) pairs_of_area_.resize(area + size_t{1});
  ++pairs_of_area_[area];
  if (system >= pairs_of_system_.size()) pairs_of_system_.resize(system + size_t{1});
  ++pairs_of_system_[system];
  // At most half full.
  if (2 * count_ > slots_.size()) Grow();
}

void PairTraffic::AddAll(std::span<const Addition> additions) {
  // The slot of an addition further on, then, once it is there, its record (of the pair that
  // is found at once, the usual case).
  constexpr size_t kSlotAhead = 16;
  constexpr size_t kRecordAhead = 8;
  const size_t n = additions.size();
  for (size_t k = 0; k < n; ++k) {
    if (k + kSlotAhead < n) {
      const Addition& a = additions[k + kSlotAhead];
      ReadSoon(&slots_[Home(a.system, a.area)]);
    }
    if (k + kRecordAhead < n) {
      const Addition& a = additions[k + kRecordAhead];
      if (const uint32_t slot = slots_[Home(a.system, a.area)]; slot != 0) ReadSoon(&At(slot - 1));
    }
    Add(additions[k].system, additions[k].area, additions[k].traffic);
  }
}

void PairTraffic::Grow() {
  std::vector<uint32_t> old(slots_.size() * 2);
  old.swap(slots_);
  ++bits_;
  mask_ = slots_.size() - 1;
  for (size_t k = 0; k < count_; ++k) {
    const Record& record = At(k);
    size_t i = Home(record.system, record.area);
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = static_cast<uint32_t>(k + 1);
  }
}

void ImportCounter::Flush(LinkAreaId area, Kept& kept, size_t place) {
  const Kept::Pending& p = kept.pending[place];
  if (p.count == 0) return;
  pairs_.Add(kept.origins[place], area, {p.count, p.kilobytes, static_cast<int64_t>(p.bytes)});
  kept.pending[place] = {};
}

// A system that the echo does not keep takes an empty place; or, once it sends two files in a
// row of those of the systems not kept, the place of the kept one with the fewest files
// pending: a link that sends one file now and then does not stay. Until then its files wait.
void ImportCounter::AddOther(LinkAreaId area, Kept& kept, uint32_t system, const Traffic& file) {
  size_t place = 0;
  for (size_t i = 1; i < Kept::kPlaces; ++i) {
    if (kept.pending[i].count < kept.pending[place].count) place = i;
  }
  if (kept.origins[place] != Kept::kNone && kept.candidate != system) {
    kept.candidate = system;
    later_.push_back({system, area, file});
    if (later_.size() == kLater) {
      pairs_.AddAll(later_);
      later_.clear();
    }
    return;
  }
  kept.candidate = Kept::kNone;
  Flush(area, kept, place);
  kept.origins[place] = system;
  Pend(area, kept, place, file);
}

void ImportCounter::Close() {
  for (LinkAreaId area = 0; area < kept_.size(); ++area) {
    for (size_t place = 0; place < Kept::kPlaces; ++place) Flush(area, kept_[area], place);
  }
  kept_ = {};
  pairs_.AddAll(later_);
  later_ = {};
  pairs_.DropIndex();
}

LinkTable::LinkTable() {
  Fill(batches_[filling_]);
}

void LinkTable::Fill(Batch& batch) {
  next_import_ = batch.imports.get();
  imports_end_ = next_import_ + kBatchImports;
  next_export_ = batch.exports.get();
  exports_end_ = next_export_ + kBatchExports;
}

void LinkTable::HandOver() {
  Batch& batch = batches_[filling_];
  batch.import_count = static_cast<size_t>(next_import_ - batch.imports.get());
  batch.export_count = static_cast<size_t>(next_export_ - batch.exports.get());
  batch.area_count = areas_.size();
  counting_.Run([this, &batch] { Count(batch); });
  // Run waited until no more jobs than the batches after this one were left: the oldest,
  // which is filled next, is counted.
  filling_ = (filling_ + 1) % kBatches;
  Fill(batches_[filling_]);
}

void LinkTable::Count(Batch& batch) {
  imports_.AddAll({batch.imports.get(), batch.import_count}, batch.area_count);
  exports_.AddAll({batch.exports.get(), batch.export_count});
}

void LinkTable::Close() {
  HandOver();
  counting_.Wait();
  for (Batch& batch : batches_) {
    batch.imports.reset();
    batch.exports.reset();
  }
  next_import_ = imports_end_ = nullptr;
  next_export_ = exports_end_ = nullptr;
  imports_.Close();
  exports_.DropIndex();
}

}  // namespace talvek

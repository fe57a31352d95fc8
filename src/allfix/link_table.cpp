#include "allfix/link_table.h"

#include "base/read_soon.h"

namespace talvek {

Traffic& PairTraffic::AddNew(size_t slot, uint32_t system, LinkAreaId area,
                             const Traffic& traffic) {
  if (count_ % kBlock == 0) blocks_.push_back(std::make_unique<Record[]>(kBlock));
  Record& record = At(count_);
  record = {system, area, traffic};
  slots_[slot] = static_cast<uint32_t>(++count_);
  // At most half full.
  if (2 * count_ > slots_.size()) Grow();
  return record.traffic;
}

void PairTraffic::AddAll(const std::vector<Addition>& additions) {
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

}  // namespace talvek

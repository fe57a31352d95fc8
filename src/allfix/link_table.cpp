#include "allfix/link_table.h"

namespace talvek {

Traffic& PairTraffic::AddNew(size_t slot, const SystemStat& system, const AreaStat& area,
                             const Traffic& traffic) {
  if (count_ % kBlock == 0) blocks_.push_back(std::make_unique<Record[]>(kBlock));
  Record& record = At(count_);
  record = {&system, &area, traffic};
  slots_[slot] = static_cast<uint32_t>(++count_);
  // At most half full.
  if (2 * count_ > slots_.size()) Grow();
  return record.traffic;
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

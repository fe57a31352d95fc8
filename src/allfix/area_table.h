// The file echoes of FAREAS.FIX, sorted by name, and those the history adds.
#ifndef TALVEK_ALLFIX_AREA_TABLE_H_
#define TALVEK_ALLFIX_AREA_TABLE_H_

#include <cstdint>
#include <memory>

#include "allfix/area_stat.h"
#include "allfix/hash_index.h"
#include "allfix/short_name.h"
#include "allfix/sorted_table.h"
#include "allfix/traffic_record.h"
#include "base/console.h"
#include "base/data_stream.h"

namespace talvek {

class AreaTable : public SortedTable<AreaStat> {
 public:
  static constexpr size_t kGrowthStep = 8;

  AreaTable(size_t capacity, size_t growth_step) : SortedTable(capacity, growth_step) {}

  // Reads FAREAS.FIX from its start; ends the program when its size fits no format.
  static std::unique_ptr<AreaTable> Load(DataStream& stream, Console& console);

  // Byte-wise, without case folding; a prefix sorts first.
  int Compare(const AreaStat& a, const AreaStat& b) const override;

  // An entry inside the interval. An area missing from the table is added and announced.
  void AddTraffic(const TrafficRecord& record, Console& console);

  // The area of that name, null when there is none.
  AreaStat* Find(const ShortName& name) const { return index_.Find(name); }

  bool HasUnknown = false;

 protected:
  void Inserted(AreaStat& item) override;
  void Sort(std::vector<std::unique_ptr<AreaStat>>& items) const override;

 private:
  HashIndex<ShortName, AreaStat> index_;
};

void ShowAreaProgress(Console& console, int64_t i, int64_t count);

}  // namespace talvek

#endif  // TALVEK_ALLFIX_AREA_TABLE_H_

// The file echoes of FAREAS.FIX, sorted by name, and those the history adds.
#ifndef TALVEK_ALLFIX_AREA_TABLE_H_
#define TALVEK_ALLFIX_AREA_TABLE_H_

#include <cstdint>
#include <memory>

#include "allfix/area_stat.h"
#include "allfix/short_name.h"
#include "allfix/sorted_table.h"
#include "base/console.h"
#include "base/data_stream.h"

namespace talvek {

inline ShortName AreaKey(const AreaStat& area) {
  return ShortName(area.Name);
}

// Names byte-wise, without case folding; a prefix sorts first.
class AreaTable : public SortedTable<AreaStat, ShortName, AreaKey> {
 public:
  static constexpr size_t kGrowthStep = 8;

  AreaTable(size_t capacity, size_t growth_step) : SortedTable(capacity, growth_step) {}

  // Reads FAREAS.FIX from its start; ends the program when its size fits no format.
  static std::unique_ptr<AreaTable> Load(DataStream& stream, Console& console);

  // An area the history names and the table lacks: added and announced.
  AreaStat& AddUnknown(const ShortName& name, Console& console);

  bool HasUnknown = false;
};

void ShowAreaProgress(Console& console, int64_t i, int64_t count);

}  // namespace talvek

#endif  // TALVEK_ALLFIX_AREA_TABLE_H_

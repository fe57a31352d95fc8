#include "allfix/area_stat.h"

#include "allfix/byte_order.h"

namespace talvek {

AreaStat::AreaStat(DataStream& stream, int32_t record_size) {
  Name = DecodeCountedString(stream.View(static_cast<size_t>(record_size)) + kAreaNameOffset,
                             kMaxNameLength);
}

AreaStat430::AreaStat430(DataStream& stream) : AreaStat(stream, kArea430RecordSize) {}

AreaStat431::AreaStat431(DataStream& stream, int32_t record_size) : AreaStat(stream, record_size) {}

}  // namespace talvek

#include "allfix/area_stat.h"

#include <vector>

#include "allfix/byte_order.h"
#include "calendar/target_traits.h"

namespace talvek {

AreaStat::AreaStat(DataStream& stream, int32_t record_size) {
  std::vector<uint8_t> record(static_cast<size_t>(record_size));
  stream.Read(record.data(), record.size());
  Name = DecodeCountedString(record.data(), kMaxNameLength);
}

AreaStat430::AreaStat430(DataStream& stream) : AreaStat(stream, kArea430RecordSize) {}

AreaStat431::AreaStat431(DataStream& stream, int32_t record_size) : AreaStat(stream, record_size) {}

void AreaStat::AddExport(int64_t count, int64_t size) {
  ExportCount += count;
  ExportSize += size;
}

void AreaStat::AddImport(int64_t count, int64_t size, DayNumber date) {
  if (date != kNoDate) {
    if (LastImport < date) LastImport = date;
    if (FirstImport == 0) FirstImport = date;
    if (date < FirstImport) FirstImport = date;
  }
  ImportCount += count;
  ImportSize += size;
}

}  // namespace talvek

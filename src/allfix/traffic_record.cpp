#include "allfix/traffic_record.h"

#include "allfix/byte_order.h"
#include "allfix/file_layout.h"

namespace talvek {

int64_t TrafficRecord::Kilobytes(uint32_t bytes) {
  return (int64_t{bytes} + 512) >> 10;
}

TrafficRecord TrafficRecord::Decode(const uint8_t* bytes) {
  TrafficRecord record;
  record.AreaName.Decode(bytes + kEntryAreaNameOffset);
  record.Day = PackedDateToDayNumber(DecodeFixed32(bytes + kEntryDateTimeOffset));
  record.Bytes = DecodeFixed32(bytes + kEntrySizeOffset);
  record.Size = Kilobytes(static_cast<uint32_t>(record.Bytes));
  record.Origin = NodeAddress::Decode(bytes + kEntryOriginOffset);
  record.DestCount = DecodeFixed16(bytes + kEntryDestCountOffset);
  return record;
}

}  // namespace talvek

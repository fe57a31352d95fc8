#include "allfix/traffic_record.h"

#include "allfix/byte_order.h"

namespace talvek {
namespace {

// Offsets within the 48-byte record.
constexpr size_t kAreaNameOffset = 0;
constexpr size_t kDateTimeOffset = 13;
constexpr size_t kFileNameOffset = 17;
constexpr size_t kSizeOffset = 30;
constexpr size_t kOriginOffset = 38;
constexpr size_t kDestCountOffset = 46;

}  // namespace

int64_t TrafficRecord::Kilobytes(uint32_t bytes) {
  return (bytes >> 10) + ((bytes & 1023) >= 512 ? 1 : 0);
}

TrafficRecord TrafficRecord::Decode(const uint8_t* bytes) {
  TrafficRecord record;
  record.AreaName = DecodeCountedString(bytes + kAreaNameOffset, kMaxNameLength);
  const uint32_t packed = DecodeFixed32(bytes + kDateTimeOffset);
  record.Day = PackedDateToDayNumber(packed);
  record.Seconds = PackedTimeToSeconds(packed);
  record.FileName = DecodeCountedString(bytes + kFileNameOffset, kMaxNameLength);
  record.Size = Kilobytes(DecodeFixed32(bytes + kSizeOffset));
  record.Origin = NodeAddress::Decode(bytes + kOriginOffset);
  record.DestCount = DecodeFixed16(bytes + kDestCountOffset);
  return record;
}

TrafficRecord TrafficRecord::Load(DataStream& stream) {
  uint8_t bytes[kEncodedSize];
  stream.Read(bytes, sizeof bytes);
  return Decode(bytes);
}

}  // namespace talvek

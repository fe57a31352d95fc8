#include "allfix/traffic_record.h"

#include <cstring>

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
  return (int64_t{bytes} + 512) >> 10;
}

TrafficRecord TrafficRecord::Decode(const uint8_t* bytes) {
  TrafficRecord record;
  record.AreaName.Decode(bytes + kAreaNameOffset);
  const uint32_t packed = DecodeFixed32(bytes + kDateTimeOffset);
  record.Day = PackedDateToDayNumber(packed);
  record.date_time_ = packed;
  std::memcpy(record.file_name_, bytes + kFileNameOffset, sizeof record.file_name_);
  record.Size = Kilobytes(DecodeFixed32(bytes + kSizeOffset));
  record.Origin = NodeAddress::Decode(bytes + kOriginOffset);
  record.DestCount = DecodeFixed16(bytes + kDestCountOffset);
  return record;
}

std::string TrafficRecord::FileName() const {
  return DecodeCountedString(file_name_, ShortName::kMaxLength);
}

}  // namespace talvek

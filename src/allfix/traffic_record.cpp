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

void TrafficRecord::DecodeFrom(const uint8_t* bytes) {
  AreaName.Decode(bytes + kAreaNameOffset);
  const uint32_t packed = DecodeFixed32(bytes + kDateTimeOffset);
  Day = PackedDateToDayNumber(packed);
  date_time_ = packed;
  std::memcpy(file_name_, bytes + kFileNameOffset, sizeof file_name_);
  Size = Kilobytes(DecodeFixed32(bytes + kSizeOffset));
  Origin = NodeAddress::Decode(bytes + kOriginOffset);
  DestCount = DecodeFixed16(bytes + kDestCountOffset);
}

std::string TrafficRecord::FileName() const {
  return DecodeCountedString(file_name_, ShortName::kMaxLength);
}

TrafficRecord TrafficRecord::Decode(const uint8_t* bytes) {
  TrafficRecord record;
  record.DecodeFrom(bytes);
  return record;
}

}  // namespace talvek

#include "allfix/area_list_format.h"

#include "allfix/byte_order.h"
#include "allfix/file_layout.h"
#include "base/target_traits.h"

namespace talvek {

AreaListFormat DetectAreaListFormat(int64_t file_size) {
  for (int32_t size : Traits().area431_sizes) {
    if (file_size % size == 0) return {size, true};
  }
  if (file_size % kArea430RecordSize == 0) return {kArea430RecordSize, false};
  return {};
}

std::string DecodeAreaName(const uint8_t* record) {
  return DecodeCountedString(record + kAreaNameOffset, kMaxNameLength);
}

}  // namespace talvek

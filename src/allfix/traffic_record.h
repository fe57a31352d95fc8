// One transfer of the history, as held while it is counted.
#ifndef TALVEK_ALLFIX_TRAFFIC_RECORD_H_
#define TALVEK_ALLFIX_TRAFFIC_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "allfix/node_address.h"
#include "allfix/short_name.h"
#include "calendar/day_number.h"

namespace talvek {

class TrafficRecord {
 public:
  // The record of an entry's fixed part.
  static TrafficRecord Decode(const uint8_t* bytes);
  // Whole kilobytes of 1024 bytes, halves rounded up.
  static int64_t Kilobytes(uint32_t bytes);

  ShortName AreaName;
  DayNumber Day = 0;
  int64_t Size = 0;   // kilobytes
  int64_t Bytes = 0;  // exactly
  NodeAddress Origin;
  uint16_t DestCount = 0;
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_TRAFFIC_RECORD_H_

// One transfer of the history, as held while it is counted.
#ifndef TALVEK_ALLFIX_TRAFFIC_RECORD_H_
#define TALVEK_ALLFIX_TRAFFIC_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "allfix/node_address.h"
#include "allfix/short_name.h"
#include "calendar/day_number.h"

namespace talvek {

class TrafficRecord {
 public:
  // The fixed part of a STATFILE.FIX entry; DestCount addresses of 8 bytes follow it.
  static constexpr size_t kEncodedSize = 48;

  // The record of an entry's fixed part, kEncodedSize bytes.
  static TrafficRecord Decode(const uint8_t* bytes);
  // Whole kilobytes of 1024 bytes, halves rounded up.
  static int64_t Kilobytes(uint32_t bytes);

  ShortName AreaName;
  DayNumber Day = 0;
  int64_t Size = 0;
  NodeAddress Origin;
  uint16_t DestCount = 0;

  // The time of day and the file name, which no report shows, are decoded when asked for.
  int32_t Seconds() const { return PackedTimeToSeconds(date_time_); }
  std::string FileName() const;

 private:
  uint32_t date_time_ = 0;
  uint8_t file_name_[ShortName::kFieldSize] = {};
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_TRAFFIC_RECORD_H_

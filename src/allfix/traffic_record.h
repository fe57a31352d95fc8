// One transfer of the history, as held while it is counted.
#ifndef TALVEK_ALLFIX_TRAFFIC_RECORD_H_
#define TALVEK_ALLFIX_TRAFFIC_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "allfix/node_address.h"
#include "allfix/short_name.h"
#include "calendar/day_number.h"
#include "driver/data_stream.h"

namespace talvek {

class TrafficRecord {
 public:
  // The fixed part of a STATFILE.FIX entry; DestCount addresses of 8 bytes follow it.
  static constexpr size_t kEncodedSize = 48;

  static TrafficRecord Decode(const uint8_t* bytes);
  // Reads the next entry's fixed part into this record; the history reader reuses one record.
  void Load(DataStream& stream) { DecodeFrom(stream.View(kEncodedSize)); }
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
  void DecodeFrom(const uint8_t* bytes);

  uint32_t date_time_ = 0;
  uint8_t file_name_[ShortName::kFieldSize] = {};
  // Entries come in date order, many on one day: the last date half converted is kept.
  uint32_t cached_date_ = 0;
  DayNumber cached_day_ = PackedDateToDayNumber(0);
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_TRAFFIC_RECORD_H_

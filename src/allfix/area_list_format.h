// The two formats of FAREAS.FIX: records without a header that start with the area's name
// field and differ only in their size.
#ifndef TALVEK_ALLFIX_AREA_LIST_FORMAT_H_
#define TALVEK_ALLFIX_AREA_LIST_FORMAT_H_

#include <cstdint>
#include <string>

namespace talvek {

struct AreaListFormat {
  int32_t record_size = 0;  // 0: the size fits no format
  bool is431 = false;
};

// The format whose record size the file's size is a multiple of: each format-431 size in the
// target's order, then 430. An empty file is format 431.
AreaListFormat DetectAreaListFormat(int64_t file_size);

// The name of a record, cut to the 12 characters the history keeps.
std::string DecodeAreaName(const uint8_t* record);

}  // namespace talvek

#endif  // TALVEK_ALLFIX_AREA_LIST_FORMAT_H_

// The names of the history: counted strings of at most 12 characters, held without allocation
// as 16 bytes (length, characters, zeros) that double as a hash key.
#ifndef TALVEK_ALLFIX_SHORT_NAME_H_
#define TALVEK_ALLFIX_SHORT_NAME_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "allfix/byte_order.h"
#include "allfix/file_layout.h"
#include "allfix/hash_index.h"

namespace talvek {

namespace short_name_internal {

// For each name length, the bits of its characters in the first word of a field (without the
// length byte) and in the next five bytes.
constexpr uint64_t LowMask(size_t length) {
  return length >= 7 ? ~uint64_t{0xFF}
                     : ((uint64_t{1} << (8 * (length + 1))) - 1) & ~uint64_t{0xFF};
}
constexpr uint64_t HighMask(size_t length) {
  return length <= 7 ? 0 : (uint64_t{1} << (8 * (length - 7))) - 1;
}
inline constexpr uint64_t kLowMasks[] = {
    LowMask(0), LowMask(1), LowMask(2), LowMask(3),  LowMask(4),  LowMask(5), LowMask(6),
    LowMask(7), LowMask(8), LowMask(9), LowMask(10), LowMask(11), LowMask(12)};
inline constexpr uint64_t kHighMasks[] = {
    HighMask(0), HighMask(1), HighMask(2), HighMask(3),  HighMask(4),  HighMask(5), HighMask(6),
    HighMask(7), HighMask(8), HighMask(9), HighMask(10), HighMask(11), HighMask(12)};

}  // namespace short_name_internal

class ShortName {
 public:
  static constexpr size_t kMaxLength = kMaxNameLength;
  static constexpr size_t kFieldSize = kNameFieldSize;

  ShortName() = default;
  ShortName(std::string_view text) {  // NOLINT: a name converts implicitly
    uint8_t field[kFieldSize] = {};
    field[0] = static_cast<uint8_t>(std::min(text.size(), kMaxLength));
    std::memcpy(field + 1, text.data(), field[0]);
    Decode(field);
  }

  // A field of kFieldSize bytes; a length above 12 is cut to 12.
  void Decode(const uint8_t* field) {
    const uint8_t length = std::min<uint8_t>(field[0], kMaxLength);
    // Whatever follows the name in its field is no part of it: masked off, without a branch.
    lo_ = (DecodeFixed64(field) & short_name_internal::kLowMasks[length]) | length;
    hi_ = (DecodeFixed32(field + 8) | (uint64_t{field[12]} << 32)) &
          short_name_internal::kHighMasks[length];
  }

  size_t size() const { return lo_ & 0xFF; }
  std::string str() const {
    uint8_t bytes[16];
    EncodeFixed64(bytes, lo_);
    EncodeFixed64(bytes + 8, hi_);
    return std::string(reinterpret_cast<const char*>(bytes + 1), size());
  }

  bool operator==(const ShortName& other) const { return lo_ == other.lo_ && hi_ == other.hi_; }
  bool operator==(std::string_view other) const { return str() == other; }
  uint64_t Hash() const { return lo_ * kHashMultiplier ^ hi_ * kHashMultiplier2; }
  // The order of names: byte by byte, unsigned, a prefix first. Its characters first, as one
  // big-endian number, and its length last.
  std::pair<uint64_t, uint64_t> SortKey() const {
    uint64_t high = 0;
    for (size_t k = 1; k < 8; ++k) high = high << 8 | ((lo_ >> (8 * k)) & 0xFF);
    high = high << 8 | (hi_ & 0xFF);
    uint64_t low = 0;
    for (size_t k = 1; k < 5; ++k) low = low << 8 | ((hi_ >> (8 * k)) & 0xFF);
    return {high, low << 32 | size()};
  }

 private:
  uint64_t lo_ = 0;  // the length in the low byte, then the first 7 characters
  uint64_t hi_ = 0;  // the other 5 characters, then zeros
};

}  // namespace talvek

#endif  // TALVEK_ALLFIX_SHORT_NAME_H_

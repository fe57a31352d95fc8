// Little-endian decoding of the fixed-width numbers in the ALLFIX files.
#ifndef TALVEK_ALLFIX_BYTE_ORDER_H_
#define TALVEK_ALLFIX_BYTE_ORDER_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace talvek {

// On a little-endian host a number is its bytes: one load instead of a shift per byte.
template <typename T>
inline T DecodeFixed(const uint8_t* p) {
  T value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, p, sizeof value);
  } else {
    for (size_t i = 0; i < sizeof value; ++i) value |= static_cast<T>(T{p[i]} << (8 * i));
  }
  return value;
}

inline uint16_t DecodeFixed16(const uint8_t* p) {
  return DecodeFixed<uint16_t>(p);
}
inline uint32_t DecodeFixed32(const uint8_t* p) {
  return DecodeFixed<uint32_t>(p);
}
inline uint64_t DecodeFixed64(const uint8_t* p) {
  return DecodeFixed<uint64_t>(p);
}

inline void EncodeFixed64(uint8_t* p, uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A length byte, then the characters; a length above max_length is cut to it, so the caller
// needs max_length bytes after the length byte.
inline std::string DecodeCountedString(const uint8_t* p, size_t max_length) {
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max_length));
}

}  // namespace talvek

#endif  // TALVEK_ALLFIX_BYTE_ORDER_H_

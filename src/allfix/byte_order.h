// Little-endian decoding of the fixed-width numbers in the ALLFIX files.
#ifndef TALVEK_ALLFIX_BYTE_ORDER_H_
#define TALVEK_ALLFIX_BYTE_ORDER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace talvek {

inline uint16_t DecodeFixed16(const uint8_t* p) {
  return static_cast<uint16_t>(uint16_t{p[0]} | (uint16_t{p[1]} << 8));
}

inline uint32_t DecodeFixed32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline uint64_t DecodeFixed64(const uint8_t* p) {
  return uint64_t{DecodeFixed32(p)} | (uint64_t{DecodeFixed32(p + 4)} << 32);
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

// Decimal digits of numbers, written from their last digit: the reports are mostly numbers.
#ifndef TALVEK_REPORT_DIGITS_H_
#define TALVEK_REPORT_DIGITS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace talvek {

inline constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

inline size_t DigitCount(uint64_t value) {
  // The power of two below value gives the count or one less; one comparison tells which.
  // value | 1 leaves every count alike and gives 0 its one digit.
  const uint64_t v = value | 1;
  const size_t guess = (static_cast<size_t>(std::bit_width(v)) * 1233) >> 12;
  return guess + (v >= kPowersOfTen[guess] ? 1 : 0);
}

// The value without its sign, INT64_MIN and INT32_MIN included.
inline uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}
inline uint32_t Magnitude(int32_t value) {
  return value < 0 ? 0 - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Writes the digits of value so that they end at end, two at a time.
template <typename Unsigned>
inline void PutDigits(char* end, Unsigned value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (value >= 100) {
    const char* pair = kPairs + 2 * (value % 100);
    value /= 100;
    *--end = pair[1];
    *--end = pair[0];
  }
  if (value >= 10) {
    *--end = kPairs[2 * value + 1];
    *--end = kPairs[2 * value];
  } else {
    *--end = static_cast<char>('0' + value);
  }
}

// Most values fit in 32 bits, whose divisions cost less.
inline void PutDigits64(char* end, uint64_t value) {
  if (value <= UINT32_MAX) {
    PutDigits(end, static_cast<uint32_t>(value));
  } else {
    PutDigits(end, value);
  }
}

}  // namespace talvek

#endif  // TALVEK_REPORT_DIGITS_H_

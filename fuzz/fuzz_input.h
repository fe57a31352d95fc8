// Splits one fuzz input into the pieces a target needs.
#ifndef TALVEK_FUZZ_FUZZ_INPUT_H_
#define TALVEK_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talvek {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t Word32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{Byte()} << (8 * i);
    return value;
  }
  // A piece whose length comes from a 32-bit prefix, cut to what is left.
  std::string Piece() {
    const size_t length = Word32();
    return Take(length);
  }
  std::string Take(size_t length) {
    const size_t n = length < size_ - pos_ ? length : size_ - pos_;
    std::string piece(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return piece;
  }
  std::string Rest() { return Take(size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Pieces separated by a NUL byte.
inline std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\0', begin);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

}  // namespace talvek

#endif  // TALVEK_FUZZ_FUZZ_INPUT_H_

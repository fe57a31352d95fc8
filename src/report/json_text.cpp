#include "report/json_text.h"

#include <algorithm>

namespace talvek {

void JsonText::String(std::string_view bytes) {
  // Six characters a byte at most, and the quotes.
  char* at = Room(6 * bytes.size() + 2);
  if (after_value_) *at++ = ',';
  Used(PutString(at, bytes), true);
}

char* JsonText::PutString(char* at, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  *at++ = '"';
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      *at++ = byte;
    } else if (c == '"' || c == '\\') {
      *at++ = '\\';
      *at++ = byte;
    } else {
      std::memcpy(at, "\\u00", 4);
      at[4] = kHex[c >> 4];
      at[5] = kHex[c & 0xF];
      at += 6;
    }
  }
  *at++ = '"';
  return at;
}

void JsonText::Integer(int64_t value) {
  char* at = Room(kNumberRoom);
  if (after_value_) *at++ = ',';
  Used(PutInteger(at, value), true);
}

void JsonText::Tenths(int32_t tenths) {
  char* at = Room(kNumberRoom);
  if (after_value_) *at++ = ',';
  Used(PutTenths(at, tenths), true);
}

void JsonText::Null() {
  char* at = Room(4);
  if (after_value_) *at++ = ',';
  std::memcpy(at, "null", 4);
  Used(at + 4, true);
}

void JsonText::Reserve(size_t size) {
  if (text_.size() < size) text_.resize(size);
}

void JsonText::Grow(size_t n) {
  text_.resize(std::max({2 * text_.size(), size_ + n, size_t{4096}}));
}

void JsonText::Pass() {
  sink_->Write(std::string_view(text_.data(), size_));
  size_ = 0;
}

void JsonText::FinishLine() {
  Room(1);
  text_[size_++] = '\n';
  Pass();
}

std::string JsonText::TakeLine() {
  Room(1);
  text_[size_++] = '\n';
  text_.resize(size_);
  size_ = 0;
  after_value_ = false;
  return std::move(text_);
}

}  // namespace talvek

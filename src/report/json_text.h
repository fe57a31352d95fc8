// A JSON text composed as it goes, on one line: the separators are put in as values follow
// each other, and every string is written in ASCII, whatever bytes it holds.
#ifndef TALVEK_REPORT_JSON_TEXT_H_
#define TALVEK_REPORT_JSON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "report/digits.h"
#include "report/document_sink.h"

namespace talvek {

class JsonText {
 public:
  JsonText() = default;
  // Pieces of about kDocumentPieceSize go to the sink, each ending between two rows or other
  // values, the last one by FinishLine.
  explicit JsonText(DocumentSink& sink) : sink_(&sink) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The name of the next member; the report's names need no escapes.
  void Key(std::string_view name) {
    char* at = Room(name.size() + 4);
    if (after_value_) *at++ = ',';
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    Used(at, false);
  }

  // Each byte as the character of the same code, U+0000 to U+00FF: printable ASCII as itself
  // (with '"' and '\' escaped), every other byte as \u00XX. Names from the data files are bytes
  // of some DOS code page, not UTF-8; so written, the line is always valid JSON and the bytes
  // can be had back exactly.
  void String(std::string_view bytes);
  void Integer(int64_t value);
  // Tenths as a number with one decimal: 1000 is 100.0, 5 is 0.5.
  void Tenths(int32_t tenths);
  void Null();

  class Row;

  // The text so far ended by a line feed.
  std::string TakeLine();
  // The line feed, and what the sink has not had yet.
  void FinishLine();
  // Room for about this much text, so that it is not moved as it grows.
  void Reserve(size_t size);

 private:
  // The longest value but a string: a sign and 19 digits, or "null".
  static constexpr size_t kNumberRoom = 24;

  // Between two values: the text so far goes to the sink once it is a piece.
  void PassWhole() {
    if (sink_ != nullptr && size_ >= kDocumentPieceSize) [[unlikely]]
      Pass();
  }
  void Pass();

  // Room for n more characters after the separator a value may need.
  char* Room(size_t n) {
    if (text_.size() - size_ < n + 1) [[unlikely]]
      Grow(n + 1);
    return text_.data() + size_;
  }
  // The text now ends at end; a value ended there when value is true.
  void Used(char* end, bool value) {
    size_ = static_cast<size_t>(end - text_.data());
    after_value_ = value;
  }
  void Open(char c) {
    char* at = Room(1);
    if (after_value_) *at++ = ',';
    *at++ = c;
    Used(at, false);
  }
  void Close(char c) {
    char* at = Room(1);
    *at++ = c;
    Used(at, true);
  }
  void Grow(size_t n);
  // Write a value at at and return its end.
  static char* PutString(char* at, std::string_view bytes);
  static char* PutInteger(char* at, int64_t value) {
    if (value < 0) *at++ = '-';
    const uint64_t magnitude = Magnitude(value);
    at += DigitCount(magnitude);
    PutDigits64(at, magnitude);
    return at;
  }
  static char* PutTenths(char* at, int32_t tenths) {
    // The sign apart, so that -5 is -0.5 and not 0.-5.
    if (tenths < 0) *at++ = '-';
    const uint32_t magnitude = Magnitude(tenths);
    at += DigitCount(magnitude / 10);
    PutDigits(at, magnitude / 10);
    at[0] = '.';
    at[1] = static_cast<char>('0' + magnitude % 10);
    return at + 2;
  }

  DocumentSink* sink_ = nullptr;
  std::string text_;  // the text is its first size_ characters; the rest is room
  size_t size_ = 0;
  bool after_value_ = false;  // a value ended last: the next one needs a comma
};

// An array of numbers after a label, as a table's row is, written with one check of room for all
// of it: the rows are most of a report, and each value written through the text's own members
// had them read anew after every character.
class JsonText::Row {
 public:
  // Room for a label of label_bytes bytes and numbers numbers.
  Row(JsonText& json, size_t label_bytes, size_t numbers) : json_(json) {
    json.PassWhole();
    at_ = json.Room(6 * label_bytes + 6 + (kNumberRoom + 1) * numbers + 2);
    if (json.after_value_) *at_++ = ',';
    *at_++ = '[';
  }
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
  ~Row() {
    *at_++ = ']';
    json_.Used(at_, true);
  }

  // The first value; the numbers follow it.
  void Label(std::string_view bytes) { at_ = PutString(at_, bytes); }
  // A string after the label; its bytes count in label_bytes.
  void Text(std::string_view bytes) {
    *at_++ = ',';
    at_ = PutString(at_, bytes);
  }
  void Integer(int64_t value) {
    *at_++ = ',';
    at_ = PutInteger(at_, value);
  }
  void Tenths(int32_t tenths) {
    *at_++ = ',';
    at_ = PutTenths(at_, tenths);
  }

 private:
  JsonText& json_;
  char* at_;
};

}  // namespace talvek

#endif  // TALVEK_REPORT_JSON_TEXT_H_

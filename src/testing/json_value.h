// A strict JSON reader for the tests: RFC 8259 and nothing more, so that what it accepts is
// valid JSON, and numbers keep their text so that a test sees them as they were written.
#ifndef TALVEK_TESTING_JSON_VALUE_H_
#define TALVEK_TESTING_JSON_VALUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvek {

class JsonValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  // The value that the whole text is, or none with a message in error.
  static std::optional<JsonValue> Parse(std::string_view text, std::string& error);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool boolean() const { return boolean_; }
  // A string's code points, each below U+0100 as the byte of that code and every other one in
  // UTF-8; a number's text as written.
  const std::string& text() const { return text_; }
  // A number without fraction or exponent, when it fits; otherwise none.
  std::optional<int64_t> Integer() const;
  const std::vector<JsonValue>& items() const { return items_; }
  // Members in the order written.
  const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }
  // The member of that name; a null value when there is none.
  const JsonValue& operator[](std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  friend class JsonReader;
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_JSON_VALUE_H_

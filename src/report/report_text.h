// The report as it is composed: lines ended by carriage return and line feed.
#ifndef TALVEK_REPORT_REPORT_TEXT_H_
#define TALVEK_REPORT_REPORT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace talvek {

class ReportText {
 public:
  void WriteLine(std::string_view line = {}) {
    text_.append(line.data(), line.size());
    text_.append("\r\n", 2);
  }
  // A line that ends in its carriage return and line feed already.
  void WriteEndedLine(std::string_view line) { text_.append(line.data(), line.size()); }
  const std::string& text() const { return text_; }
  std::string Take() { return std::move(text_); }
  void Reserve(size_t size) { text_.reserve(size); }

 private:
  std::string text_;
};

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_TEXT_H_

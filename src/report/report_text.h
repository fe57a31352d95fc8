// The report as it is composed: lines ended by carriage return and line feed.
#ifndef TALVEK_REPORT_REPORT_TEXT_H_
#define TALVEK_REPORT_REPORT_TEXT_H_

#include <string>
#include <string_view>

namespace talvek {

class ReportText {
 public:
  void WriteLine(std::string_view line = {}) {
    text_ += line;
    text_ += "\r\n";
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_TEXT_H_

// The console: where messages, and a report sent to the console, are written.
#ifndef TALVEK_BASE_CONSOLE_H_
#define TALVEK_BASE_CONSOLE_H_

#include <string_view>

namespace talvek {

inline constexpr std::string_view kLineEnd = "\r\n";

class Console {
 public:
  virtual ~Console() = default;
  // Console messages; a failure to show them changes nothing.
  virtual void Write(std::string_view text) = 0;
  // For a report sent to the console: 0, or the error code of the failed write.
  virtual int WriteChecked(std::string_view text) = 0;
  virtual void Flush() = 0;

  void WriteLine(std::string_view text) {
    Write(text);
    Write(kLineEnd);
  }
};

}  // namespace talvek

#endif  // TALVEK_BASE_CONSOLE_H_

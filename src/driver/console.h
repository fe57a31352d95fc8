// The console: every message goes to standard output, in the order written.
#ifndef TALVEK_DRIVER_CONSOLE_H_
#define TALVEK_DRIVER_CONSOLE_H_

#include <string>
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

// Keeps everything written, for tests.
class StringConsole : public Console {
 public:
  void Write(std::string_view text) override { text_ += text; }
  int WriteChecked(std::string_view text) override {
    if (fail_with_ != 0) return fail_with_;
    text_ += text;
    return 0;
  }
  void Flush() override {}

  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }
  void FailChecked(int error) { fail_with_ = error; }

 private:
  std::string text_;
  int fail_with_ = 0;
};

}  // namespace talvek

#endif  // TALVEK_DRIVER_CONSOLE_H_

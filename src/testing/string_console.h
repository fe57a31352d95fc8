// A console that keeps everything written.
#ifndef TALVEK_TESTING_STRING_CONSOLE_H_
#define TALVEK_TESTING_STRING_CONSOLE_H_

#include <string>
#include <string_view>

#include "base/console.h"

namespace talvek {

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

#endif  // TALVEK_TESTING_STRING_CONSOLE_H_

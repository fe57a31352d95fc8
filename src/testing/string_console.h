// A console that keeps everything written.
#ifndef TALVEK_TESTING_STRING_CONSOLE_H_
#define TALVEK_TESTING_STRING_CONSOLE_H_

#include <string>
#include <string_view>

#include "base/console.h"

namespace talvek {

class StringConsole : public Console {
 public:
  int WriteStandardOutput(std::string_view text) override {
    if (fail_next_output_ != 0) {
      const int error = fail_next_output_;
      fail_next_output_ = 0;
      return error;
    }
    out_ += text;
    text_ += text;
    return 0;
  }
  void WriteStandardError(std::string_view text) override {
    err_ += text;
    text_ += text;
  }
  bool StandardErrorIsTerminal() override { return terminal_; }
  bool StandardOutputIsTerminal() override { return output_terminal_; }
  bool TerminalTakesUtf8() override { return utf8_; }
  void Flush() override {}

  // Both streams in the order written.
  const std::string& text() const { return text_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  void Clear() {
    text_.clear();
    out_.clear();
    err_.clear();
  }
  // The next write to standard output fails with the error.
  void FailNextOutput(int error) { fail_next_output_ = error; }
  // Whether standard error passes for a terminal.
  void SetTerminal(bool terminal) { terminal_ = terminal; }
  // Whether standard output passes for a terminal, and whether the terminals take UTF-8.
  void SetOutputTerminal(bool terminal, bool utf8) {
    output_terminal_ = terminal;
    utf8_ = utf8;
  }

 private:
  std::string text_;
  std::string out_;
  std::string err_;
  int fail_next_output_ = 0;
  bool terminal_ = false;
  bool output_terminal_ = false;
  bool utf8_ = false;
};

}  // namespace talvek

#endif  // TALVEK_TESTING_STRING_CONSOLE_H_

#include "base/program_exit.h"

#include "base/target_traits.h"

namespace talvek {

void EndProgram(int code) {
  throw ProgramExit{code};
}

void Fatal(Console& console, std::string_view line, int code) {
  console.MessageLine(line);
  EndProgram(code);
}

std::string FatalText(std::string_view line, const ErrorDetail& detail) {
  const std::string_view end = Traits().console_line_end;
  std::string text = std::string(line) + std::string(end);
  if (Traits().explains_errors) {
    text += "talvek: " + std::string(detail.file) + ": " + std::string(detail.reason) +
            std::string(end);
  }
  return text;
}

void Fatal(Console& console, std::string_view line, const ErrorDetail& detail, int code) {
  console.Message(FatalText(line, detail));
  EndProgram(code);
}

}  // namespace talvek

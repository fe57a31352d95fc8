#include "base/console.h"

#include "base/target_traits.h"

namespace talvek {

void Console::Message(std::string_view text) {
  if (Traits().messages_to_stderr) {
    WriteStandardError(text);
  } else {
    WriteStandardOutput(text);
  }
}

void Console::MessageLine(std::string_view line) {
  Message(line);
  Message(Traits().console_line_end);
}

void Console::OutputLine(std::string_view line) {
  WriteStandardOutput(line);
  WriteStandardOutput(Traits().console_line_end);
}

bool Console::ShowsProgress() {
  return !Traits().progress_on_terminal_only || StandardErrorIsTerminal();
}

void Console::Progress(std::string_view text) {
  if (!ShowsProgress()) return;
  Message(text);
  Message("\r");
}

}  // namespace talvek

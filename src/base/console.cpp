#include "base/console.h"

#include "base/target_traits.h"
#include "base/terminal_text.h"

namespace talvek {

void Console::Emit(std::string_view text) {
  if (Traits().messages_to_stderr) {
    WriteStandardError(text);
  } else {
    WriteStandardOutput(text);
  }
}

// The targets that show progress only to a terminal are today's systems, whose runs from
// cron or a script say nothing while all goes well.
bool Console::ShowsStatus() {
  if (!Traits().progress_on_terminal_only) return true;
  switch (verbosity_) {
    case Verbosity::kQuiet:
      return false;
    case Verbosity::kVerbose:
      return true;
    default:
      return StandardErrorIsTerminal();
  }
}

void Console::Banner(std::string_view line) {
  banner_ = std::string(line) + std::string(Traits().console_line_end);
  banner_written_ = false;
  if (ShowsStatus()) Message("");
}

void Console::StatusLine(std::string_view line) {
  if (ShowsStatus()) MessageLine(line);
}

void Console::WarningLine(std::string_view line) {
  if (verbosity_ != Verbosity::kQuiet) MessageLine(line);
}

void Console::Message(std::string_view text) {
  if (!banner_written_ && !banner_.empty()) {
    banner_written_ = true;
    Emit(banner_);
  }
  if (!text.empty()) Emit(text);
}

void Console::MessageLine(std::string_view line) {
  Message(std::string(line) + std::string(Traits().console_line_end));
}

void Console::OutputLine(std::string_view line) {
  WriteStandardOutput(line);
  WriteStandardOutput(Traits().console_line_end);
}

bool Console::ShowsProgress() {
  if (!Traits().progress_on_terminal_only) return true;
  return verbosity_ != Verbosity::kQuiet && StandardErrorIsTerminal();
}

void Console::Progress(std::string_view text) {
  if (!ShowsProgress()) return;
  Message(text);
  Message("\r");
}

std::string Console::DataName(std::string_view name) {
  if (!Traits().messages_to_stderr || !StandardErrorIsTerminal()) return std::string(name);
  return TerminalText(name, TerminalTakesUtf8() ? TerminalCharset::kUtf8 : TerminalCharset::kBytes,
                      LineEnds::kShown);
}

int Console::WriteReport(std::string_view document) {
  if (!Traits().messages_to_stderr || !StandardOutputIsTerminal()) {
    return WriteStandardOutput(document);
  }
  return WriteStandardOutput(
      TerminalText(document, TerminalTakesUtf8() ? TerminalCharset::kUtf8 : TerminalCharset::kBytes,
                   LineEnds::kKept));
}

}  // namespace talvek

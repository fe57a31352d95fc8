// The console: the two standard streams of a console program.
#ifndef TALVEK_BASE_CONSOLE_H_
#define TALVEK_BASE_CONSOLE_H_

#include <string_view>

namespace talvek {

// A platform layer implements the four virtual operations, one per stream and nothing more;
// the other operations decide, by the target's traits, where a message goes, how its line
// ends and whether progress is shown.
class Console {
 public:
  virtual ~Console() = default;

  // Standard output, the bytes unchanged. 0, or the system's error code of a failed write
  // (which matters for a report sent to the console).
  virtual int WriteStandardOutput(std::string_view text) = 0;
  // Standard error, the bytes unchanged. A failure to show a message changes nothing.
  virtual void WriteStandardError(std::string_view text) = 0;
  // Whether standard error is a terminal. Asked often: the answer should be kept.
  virtual bool StandardErrorIsTerminal() = 0;
  // Writes out whatever is buffered. A console that buffers keeps one order across both
  // streams (it writes out one stream's text before it takes text for the other), so that
  // the lines interleave as written where both reach the same terminal.
  virtual void Flush() = 0;

  // A message (the banner, progress, an announcement, an error): standard error, or standard
  // output on targets that keep every console line there.
  void Message(std::string_view text);
  // A message line, with the console line end of the target.
  void MessageLine(std::string_view line);
  // A line that was asked for (the usage text for "?", the help, the version): standard
  // output, with the console line end of the target.
  void OutputLine(std::string_view line);
  // Whether progress lines are shown: on some targets only when the messages reach a
  // terminal, where each overwrites the one before.
  bool ShowsProgress();
  // The text, then a bare carriage return, when progress lines are shown.
  void Progress(std::string_view text);
};

}  // namespace talvek

#endif  // TALVEK_BASE_CONSOLE_H_

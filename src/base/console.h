// The console: the two standard streams of a console program.
#ifndef TALVEK_BASE_CONSOLE_H_
#define TALVEK_BASE_CONSOLE_H_

#include <string>
#include <string_view>

namespace talvek {

// How much a run that goes well says: -q, nothing; -v, its banner and status lines wherever
// the messages go; otherwise those only to a terminal.
enum class Verbosity { kQuiet, kNormal, kVerbose };

// A platform layer implements the virtual operations, one per stream and what the streams
// are, and nothing more; the other operations decide, by the target's traits, where a
// message goes, how its line ends and whether it is shown.
class Console {
 public:
  virtual ~Console() = default;

  // Standard output, the bytes unchanged. 0, or the system's error code of a failed write
  // (which matters for a report sent to the console).
  virtual int WriteStandardOutput(std::string_view text) = 0;
  // Standard error, the bytes unchanged. A failure to show a message changes nothing.
  virtual void WriteStandardError(std::string_view text) = 0;
  // Whether each stream is a terminal. Asked often: the answers should be kept.
  virtual bool StandardErrorIsTerminal() = 0;
  virtual bool StandardOutputIsTerminal() = 0;
  // Whether the terminals show UTF-8 (the locale's character set, the console's code page).
  virtual bool TerminalTakesUtf8() = 0;
  // Writes out whatever is buffered. A console that buffers keeps one order across both
  // streams (it writes out one stream's text before it takes text for the other), so that
  // the lines interleave as written where both reach the same terminal.
  virtual void Flush() = 0;

  void SetVerbosity(Verbosity verbosity) { verbosity_ = verbosity; }
  // The program's banner: written at once where status lines are shown, otherwise kept for
  // the first warning or error, so that those name the program.
  void Banner(std::string_view line);
  // A line that tells how the run goes ("Read areas list Complete."), shown as the banner is.
  void StatusLine(std::string_view line);
  // A warning ("Found unknown fileecho: ..."): shown but with -q.
  void WarningLine(std::string_view line);
  // An error message (or any message on targets that show everything): standard error, or
  // standard output on targets that keep every console line there; the banner first.
  void Message(std::string_view text);
  // An error message line, with the console line end of the target.
  void MessageLine(std::string_view line);
  // A line that was asked for (the usage text for "?", the help, the version): standard
  // output, with the console line end of the target.
  void OutputLine(std::string_view line);
  // Whether progress lines are shown: on some targets only when the messages reach a
  // terminal, where each overwrites the one before.
  bool ShowsProgress();
  // The text, then a bare carriage return, when progress lines are shown.
  void Progress(std::string_view text);
  // A name read from the data files, as a message may carry it: on a terminal of today's
  // systems its control codes are shown as characters, never acted on.
  std::string DataName(std::string_view name);
  // The report on standard output, shown on a terminal as DataName shows names; elsewhere the
  // bytes unchanged. 0, or the system's error code of a failed write.
  int WriteReport(std::string_view document);

 protected:
  // The banner while it is kept back, for a platform that must end the program in a place
  // where only system calls may be made; empty once written.
  std::string_view KeptBanner() const { return banner_written_ ? std::string_view() : banner_; }

 private:
  bool ShowsStatus();
  void Emit(std::string_view text);

  Verbosity verbosity_ = Verbosity::kNormal;
  std::string banner_;  // with its line end
  bool banner_written_ = false;
};

}  // namespace talvek

#endif  // TALVEK_BASE_CONSOLE_H_

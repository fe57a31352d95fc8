// Text from the data files as a terminal must be given it: an echo's name can come from any
// system, and an escape sequence in it would act on the sysop's terminal.
#ifndef TALVEK_BASE_TERMINAL_TEXT_H_
#define TALVEK_BASE_TERMINAL_TEXT_H_

#include <string>
#include <string_view>

namespace talvek {

// What the terminal takes: UTF-8, or single bytes of a code page that is not known.
enum class TerminalCharset { kBytes, kUtf8 };

// Whether the text's line ends (CR LF pairs, and an LF that ends the text) pass as they are.
enum class LineEnds { kKept, kShown };

// The bytes as code page 437 shows them, in UTF-8; on a terminal of another character set, the
// control codes as "?" and every other byte unchanged. Control codes are those below 0x20, and
// 0x7F.
std::string TerminalText(std::string_view bytes, TerminalCharset charset, LineEnds line_ends);

}  // namespace talvek

#endif  // TALVEK_BASE_TERMINAL_TEXT_H_

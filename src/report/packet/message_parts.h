// A report cut into the texts of the messages that carry it.
#ifndef TALVEK_REPORT_PACKET_MESSAGE_PARTS_H_
#define TALVEK_REPORT_PACKET_MESSAGE_PARTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talvek {

// The report's lines (ended by CR LF, or LF) as message texts of at most size bytes each,
// every line ended by CR: cut at line ends, and a line that does not fit in size bytes with
// its CR starts a message of its own and is cut into pieces of size - 1 bytes and a CR.
// size is at least 2; an empty report is one empty text.
std::vector<std::string> SplitIntoParts(std::string_view report, size_t size);

// The subject of part `part` of `parts` (counted from 1): "subject (i/n)" when there are
// several, the subject cut so that the whole fits in max_length bytes.
std::string PartSubject(std::string_view subject, size_t part, size_t parts, size_t max_length);

}  // namespace talvek

#endif  // TALVEK_REPORT_PACKET_MESSAGE_PARTS_H_

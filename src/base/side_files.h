// The files that writing a report keeps beside it for as long as a run may be killed: the
// journal of an append and the new file of a replacement. Their names begin with a dot and
// end unlike any report, packet or data file name, and each names the report it belongs to,
// so that the next run on that report finds what a killed one left.
#ifndef TALVEK_BASE_SIDE_FILES_H_
#define TALVEK_BASE_SIDE_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace talvek {

// The journal of appends to the report of that name (the last component of its path). The
// short form, which names the report by a hash, is for a directory whose paths may hold few
// more characters than the report's own.
std::string JournalName(std::string_view report, bool short_form = false);
// The new file of a replacement of that report, with its six characters of a unique part.
std::string TemporaryName(std::string_view report, std::string_view unique,
                          bool short_form = false);
// Six letters and digits for TemporaryName, drawn from the state, which moves on.
std::string UniquePart(uint64_t& state);
// Whether the directory entry is a replacement's new file of that report, in either form;
// fold_case for file systems that match names in any letter case.
bool IsTemporaryOf(std::string_view entry, std::string_view report, bool fold_case);

// Where a replacement on a system that renames no file over an open one moves the former file
// aside (a file of a temporary's name with this ending), and whether an entry is one of those.
std::string AsideName(const std::string& temporary);
bool IsAsideOf(std::string_view entry, std::string_view report, bool fold_case);

// What a journal holds: the length the report had before the append began.
std::string JournalText(int64_t former_length);
// False for a text that no journal of this program holds.
bool ReadJournal(std::string_view text, int64_t& former_length);

}  // namespace talvek

#endif  // TALVEK_BASE_SIDE_FILES_H_

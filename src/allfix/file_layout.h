// What the program reads of the ALLFIX data files: their names and the fields it uses.
#ifndef TALVEK_ALLFIX_FILE_LAYOUT_H_
#define TALVEK_ALLFIX_FILE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvek {

// A data file: the name under which it is opened below the data directory, and the name the
// check before the run looks for.
struct DataFileName {
  std::string_view opened_as;
  std::string_view searched_as;
};
inline constexpr DataFileName kAreaListFile = {"FAREAS.FIX", "fareas.fix"};
inline constexpr DataFileName kHistoryFile = {"STATFILE.FIX", "statfile.fix"};
inline constexpr DataFileName kHistoryIndexFile = {"statfile.idx", "statfile.idx"};
inline constexpr std::array<DataFileName, 3> kDataFiles = {kAreaListFile, kHistoryFile,
                                                           kHistoryIndexFile};

// A counted name: a length byte, then room for 12 characters.
inline constexpr size_t kNameFieldSize = 13;
inline constexpr size_t kMaxNameLength = 12;

// FAREAS.FIX: fixed-size records without a header, each starting with the area's name field
// (names of up to 40 characters, of which the history keeps 12). Format 430 records have one
// size on every target; the sizes of format 431 are a target's trait.
inline constexpr int32_t kArea430RecordSize = 2464;
inline constexpr size_t kAreaNameOffset = 0;

// STATFILE.FIX: entries without a header, each a fixed part followed by as many destination
// addresses as it announces. Numbers are little-endian.
inline constexpr size_t kEntrySize = 48;
inline constexpr size_t kEntryAreaNameOffset = 0;
inline constexpr size_t kEntryDateTimeOffset = 13;  // DOS packed: time in the low word
inline constexpr size_t kEntryDateOffset = 15;      // the date word of the date-time
inline constexpr size_t kEntryFileNameOffset = 17;
inline constexpr size_t kEntrySizeOffset = 30;  // the file's bytes, unsigned 32-bit
inline constexpr size_t kEntryOriginOffset = 38;
inline constexpr size_t kEntryDestCountOffset = 46;  // unsigned 16-bit
// An address: zone, net, node and point, unsigned 16-bit each.
inline constexpr size_t kAddressSize = 8;

// STATFILE.IDX: only its size counts, 8 bytes for every entry of the history.
inline constexpr int64_t kIndexEntrySize = 8;

}  // namespace talvek

#endif  // TALVEK_ALLFIX_FILE_LAYOUT_H_

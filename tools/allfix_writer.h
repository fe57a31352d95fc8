// Writes ALLFIX data files: FAREAS.FIX, STATFILE.FIX and STATFILE.IDX.
#ifndef TALVEK_TOOLS_ALLFIX_WRITER_H_
#define TALVEK_TOOLS_ALLFIX_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace allfix_writer {

// FAREAS.FIX record sizes: format 431 (2535, or 2539 as the OS/2 build reads it) and 430.
inline constexpr int kRecord431 = 2535;
inline constexpr int kRecord431Os2 = 2539;
inline constexpr int kRecord430 = 2464;
// Area names in FAREAS.FIX hold up to 40 characters; the history keeps 12.
inline constexpr size_t kAreaListNameLength = 40;
inline constexpr size_t kHistoryNameLength = 12;
inline constexpr size_t kEntrySize = 48;
inline constexpr size_t kAddressSize = 8;
inline constexpr size_t kIndexEntrySize = 8;

struct Address {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
};

// "2:5020/100" or "2:5020/100.7"; nullopt when the text is no address.
std::optional<Address> ParseAddress(const std::string& text);

struct Date {
  int day = 1;
  int month = 1;
  int year = 1980;
};

// The years a DOS packed date holds.
inline constexpr int kFirstYear = 1980;
inline constexpr int kLastYear = 2107;

// "dd-mm-yyyy"; nullopt when malformed or no day from 1980 to 2107.
std::optional<Date> ParseDate(const std::string& text);

// The MS-DOS packed date and time: date in the high word, time (2-second steps) in the low.
uint32_t PackDateTime(const Date& date, int hour, int minute, int second);

struct HistoryEntry {
  std::string area;
  uint32_t date_time = 0;  // packed
  std::string file;
  uint32_t size_bytes = 0;
  Address origin;
  std::vector<Address> destinations;
};

std::string EncodeAreaRecord(const std::string& name, int record_size);
std::string EncodeAreaList(const std::vector<std::string>& names, int record_size);
std::string EncodeEntry(const HistoryEntry& entry);
std::string EncodeHistory(const std::vector<HistoryEntry>& entries);
// STATFILE.IDX: 8 bytes an entry, here the entry's offset in STATFILE.FIX and 4 zero bytes.
std::string EncodeIndex(const std::vector<HistoryEntry>& entries);

// Writes the three files into dir (which must exist); false with a message on failure.
bool WriteDataDirectory(const std::string& dir, const std::vector<std::string>& areas,
                        int record_size, const std::vector<HistoryEntry>& entries,
                        std::string& error);

// Generated data: a seed and sizes in, a hub-like (or random) history out.
struct GeneratorOptions {
  uint64_t seed = 1;
  int areas = 50;
  int systems = 40;
  int64_t entries = 1000;
  Date from{1, 1, 1995};
  Date to{31, 12, 1999};
  // Hub: each area has a fixed list of 1 to 8 subscribers (3 on average) that its files go
  // to, and nine files in ten come from one of three uplinks. Random: area, origin and
  // destinations drawn anew for every entry.
  bool random_shape = false;
  // The days drawn at random between the first and the last instead of running forward in
  // time, as in a history merged from several systems' (with the random shape: random dates).
  bool random_dates = false;
  int record_size = kRecord431;
};

// Streams the files to dir, so that large histories need little memory.
bool GenerateDataDirectory(const std::string& dir, const GeneratorOptions& options,
                           std::string& error);

// The records of a script (see the tool's --help).
struct Script {
  int record_size = kRecord431;
  std::vector<std::string> areas;
  std::vector<HistoryEntry> entries;
};
// False with a message naming the line when the script is no script.
bool ParseScript(const std::string& script_text, Script& script, std::string& error);

// Reads a script of explicit records and writes the data directory.
bool WriteFromScript(const std::string& dir, const std::string& script_text, std::string& error);

}  // namespace allfix_writer

#endif  // TALVEK_TOOLS_ALLFIX_WRITER_H_

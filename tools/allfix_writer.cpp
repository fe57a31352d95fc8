#include "allfix_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace allfix_writer {
namespace {

void PutFixed16(std::string& out, size_t offset, uint16_t value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>(value >> 8);
}

void PutFixed32(std::string& out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutCounted(std::string& out, size_t offset, const std::string& text, size_t room) {
  const size_t length = std::min(text.size(), room);
  out[offset] = static_cast<char>(length);
  std::memcpy(&out[offset + 1], text.data(), length);
}

void PutAddress(std::string& out, size_t offset, const Address& a) {
  PutFixed16(out, offset, a.zone);
  PutFixed16(out, offset + 2, a.net);
  PutFixed16(out, offset + 4, a.node);
  PutFixed16(out, offset + 6, a.point);
}

bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > max) return false;
  }
  return true;
}

// Days since 1 January 1970 and back, for walking a date range.
int64_t DaysFromCivil(const Date& d) {
  const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  Date d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  uint64_t state_;
};

class OutputFile {
 public:
  OutputFile(const std::string& path, std::string& error) : path_(path), error_(error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) error_ = path + ": " + std::strerror(errno);
  }
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr; }
  bool Write(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      error_ = path_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  bool Close() {
    const int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0) error_ = path_ + ": " + std::strerror(errno);
    return result == 0;
  }

 private:
  std::string path_;
  std::string& error_;
  std::FILE* file_ = nullptr;
};

std::string Join(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string IndexRecord(uint64_t offset) {
  std::string record(kIndexEntrySize, '\0');
  PutFixed32(record, 0, static_cast<uint32_t>(offset));
  return record;
}

std::string AreaName(Random& random) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  const size_t length = 4 + random.Below(9);
  std::string name;
  for (size_t i = 0; i < length; ++i) {
    name += kLetters[i == 0 ? random.Below(26) : random.Below(sizeof kLetters - 1)];
  }
  return name;
}

struct AddressLess {
  bool operator()(const Address& a, const Address& b) const {
    return std::tie(a.zone, a.net, a.node, a.point) < std::tie(b.zone, b.net, b.node, b.point);
  }
};

// File sizes spread over 1 KB to about 16 MB, most of them small.
uint32_t FileSize(Random& random) {
  const int bits = 10 + static_cast<int>(random.Below(15));
  return static_cast<uint32_t>((uint64_t{1} << bits) + random.Below(uint64_t{1} << bits));
}

std::string FileName(Random& random, int64_t serial) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07lld.%c%c%c", static_cast<long long>(serial % 10000000),
                'A' + static_cast<int>(random.Below(26)), 'A' + static_cast<int>(random.Below(26)),
                'A' + static_cast<int>(random.Below(26)));
  return name;
}

}  // namespace

std::optional<Address> ParseAddress(const std::string& text) {
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string::npos || slash == std::string::npos || slash < colon) {
    return std::nullopt;
  }
  const size_t dot = text.find('.', slash);
  uint64_t zone;
  uint64_t net;
  uint64_t node;
  uint64_t point = 0;
  const size_t node_end = dot == std::string::npos ? text.size() : dot;
  if (!ParseNumber(text.substr(0, colon), 65535, zone) ||
      !ParseNumber(text.substr(colon + 1, slash - colon - 1), 65535, net) ||
      !ParseNumber(text.substr(slash + 1, node_end - slash - 1), 65535, node) ||
      (dot != std::string::npos && !ParseNumber(text.substr(dot + 1), 65535, point))) {
    return std::nullopt;
  }
  return Address{static_cast<uint16_t>(zone), static_cast<uint16_t>(net),
                 static_cast<uint16_t>(node), static_cast<uint16_t>(point)};
}

std::optional<Date> ParseDate(const std::string& text) {
  uint64_t day;
  uint64_t month;
  uint64_t year;
  if (text.size() != 10 || text[2] != '-' || text[5] != '-' ||
      !ParseNumber(text.substr(0, 2), 31, day) || !ParseNumber(text.substr(3, 2), 12, month) ||
      !ParseNumber(text.substr(6, 4), kLastYear, year) ||
      year < static_cast<uint64_t>(kFirstYear)) {
    return std::nullopt;
  }
  const Date date{static_cast<int>(day), static_cast<int>(month), static_cast<int>(year)};
  // A day past the end of its month comes back as a day of the next.
  const Date again = CivilFromDays(DaysFromCivil(date));
  if (again.day != date.day || again.month != date.month) return std::nullopt;
  return date;
}

uint32_t PackDateTime(const Date& date, int hour, int minute, int second) {
  const uint32_t packed_date = (static_cast<uint32_t>(date.year - 1980) & 0x7F) << 9 |
                               (static_cast<uint32_t>(date.month) & 0x0F) << 5 |
                               (static_cast<uint32_t>(date.day) & 0x1F);
  const uint32_t packed_time = (static_cast<uint32_t>(hour) & 0x1F) << 11 |
                               (static_cast<uint32_t>(minute) & 0x3F) << 5 |
                               (static_cast<uint32_t>(second / 2) & 0x1F);
  return packed_date << 16 | packed_time;
}

std::string EncodeAreaRecord(const std::string& name, int record_size) {
  std::string record(static_cast<size_t>(record_size), '\0');
  PutCounted(record, 0, name, kAreaListNameLength);
  return record;
}

std::string EncodeAreaList(const std::vector<std::string>& names, int record_size) {
  std::string out;
  for (const std::string& name : names) out += EncodeAreaRecord(name, record_size);
  return out;
}

std::string EncodeEntry(const HistoryEntry& entry) {
  std::string out(kEntrySize + kAddressSize * entry.destinations.size(), '\0');
  PutCounted(out, 0, entry.area, kHistoryNameLength);
  PutFixed32(out, 13, entry.date_time);
  PutCounted(out, 17, entry.file, kHistoryNameLength);
  PutFixed32(out, 30, entry.size_bytes);
  PutAddress(out, 38, entry.origin);
  PutFixed16(out, 46, static_cast<uint16_t>(entry.destinations.size()));
  for (size_t i = 0; i < entry.destinations.size(); ++i) {
    PutAddress(out, kEntrySize + kAddressSize * i, entry.destinations[i]);
  }
  return out;
}

std::string EncodeHistory(const std::vector<HistoryEntry>& entries) {
  std::string out;
  for (const HistoryEntry& entry : entries) out += EncodeEntry(entry);
  return out;
}

std::string EncodeIndex(const std::vector<HistoryEntry>& entries) {
  std::string out;
  uint64_t offset = 0;
  for (const HistoryEntry& entry : entries) {
    out += IndexRecord(offset);
    offset += kEntrySize + kAddressSize * entry.destinations.size();
  }
  return out;
}

bool WriteDataDirectory(const std::string& dir, const std::vector<std::string>& areas,
                        int record_size, const std::vector<HistoryEntry>& entries,
                        std::string& error) {
  const std::pair<const char*, std::string> files[] = {
      {"FAREAS.FIX", EncodeAreaList(areas, record_size)},
      {"STATFILE.FIX", EncodeHistory(entries)},
      {"STATFILE.IDX", EncodeIndex(entries)},
  };
  for (const auto& [name, bytes] : files) {
    OutputFile file(Join(dir, name), error);
    if (!file.ok() || !file.Write(bytes) || !file.Close()) return false;
  }
  return true;
}

bool GenerateDataDirectory(const std::string& dir, const GeneratorOptions& options,
                           std::string& error) {
  if (options.areas < 1 || options.systems < 4 || options.entries < 0) {
    error = "need at least 1 area, 4 systems and no negative entry count";
    return false;
  }
  Random random(options.seed);

  std::vector<std::string> areas;
  std::set<std::string> seen_areas;
  while (areas.size() < static_cast<size_t>(options.areas)) {
    std::string name = AreaName(random);
    if (seen_areas.insert(name).second) areas.push_back(name);
  }
  // Nodes of a few nets in zone 2, one in eight with a point.
  std::vector<Address> systems;
  std::set<Address, AddressLess> seen_systems;
  while (systems.size() < static_cast<size_t>(options.systems)) {
    Address a{2, static_cast<uint16_t>(5000 + random.Below(100)),
              static_cast<uint16_t>(1 + random.Below(999)), 0};
    if (random.Below(8) == 0) a.point = static_cast<uint16_t>(1 + random.Below(20));
    if (seen_systems.insert(a).second) systems.push_back(a);
  }
  // Subscribers per area: 1 to 8, 3 on average.
  std::vector<std::vector<Address>> subscribers(areas.size());
  for (auto& list : subscribers) {
    const uint64_t roll = random.Below(16);
    const size_t count = roll < 5 ? 1 + roll % 2 : (roll < 13 ? 3 + roll % 2 : 5 + roll % 4);
    for (size_t i = 0; i < count; ++i) list.push_back(systems[random.Below(systems.size())]);
  }

  OutputFile area_file(Join(dir, "FAREAS.FIX"), error);
  if (!area_file.ok() || !area_file.Write(EncodeAreaList(areas, options.record_size)) ||
      !area_file.Close()) {
    return false;
  }
  OutputFile history(Join(dir, "STATFILE.FIX"), error);
  OutputFile index(Join(dir, "STATFILE.IDX"), error);
  if (!history.ok() || !index.ok()) return false;

  const int64_t first_day = DaysFromCivil(options.from);
  const int64_t days = std::max<int64_t>(1, DaysFromCivil(options.to) - first_day + 1);
  uint64_t offset = 0;
  std::string history_chunk;
  std::string index_chunk;
  HistoryEntry entry;
  for (int64_t i = 0; i < options.entries; ++i) {
    // The history runs forward in time, as a real one does, unless asked otherwise.
    const int64_t day =
        options.random_dates
            ? first_day + static_cast<int64_t>(random.Below(static_cast<uint64_t>(days)))
            : first_day + (options.entries > 1 ? i * (days - 1) / (options.entries - 1) : 0);
    const Date date = CivilFromDays(day);
    entry.date_time =
        PackDateTime(date, static_cast<int>(random.Below(24)), static_cast<int>(random.Below(60)),
                     static_cast<int>(random.Below(60)));
    entry.file = FileName(random, i);
    entry.size_bytes = FileSize(random);
    const size_t area = random.Below(areas.size());
    entry.area = areas[area].substr(0, kHistoryNameLength);
    entry.destinations.clear();
    if (options.random_shape) {
      entry.origin = systems[random.Below(systems.size())];
      const size_t count = 1 + random.Below(5);
      for (size_t d = 0; d < count; ++d) {
        entry.destinations.push_back(systems[random.Below(systems.size())]);
      }
    } else {
      entry.origin =
          random.Below(10) < 9 ? systems[random.Below(3)] : systems[random.Below(systems.size())];
      entry.destinations = subscribers[area];
    }
    const std::string bytes = EncodeEntry(entry);
    history_chunk += bytes;
    index_chunk += IndexRecord(offset);
    offset += bytes.size();
    if (history_chunk.size() >= (1 << 20)) {
      if (!history.Write(history_chunk) || !index.Write(index_chunk)) return false;
      history_chunk.clear();
      index_chunk.clear();
    }
  }
  return history.Write(history_chunk) && index.Write(index_chunk) && history.Close() &&
         index.Close();
}

bool ParseScript(const std::string& script_text, Script& script, std::string& error) {
  int& record_size = script.record_size;
  std::vector<std::string>& areas = script.areas;
  std::vector<HistoryEntry>& entries = script.entries;
  record_size = kRecord431;
  areas.clear();
  entries.clear();
  std::istringstream lines(script_text);
  std::string line;
  int line_number = 0;
  while (std::getline(lines, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    const std::string where = "line " + std::to_string(line_number) + ": ";
    if (keyword == "format") {
      std::string value;
      words >> value;
      uint64_t size;
      if (value == "430") {
        record_size = kRecord430;
      } else if (value == "431") {
        record_size = kRecord431;
      } else if (value == "431os2") {
        record_size = kRecord431Os2;
      } else if (ParseNumber(value, 1 << 20, size) && size >= 1 + kAreaListNameLength) {
        record_size = static_cast<int>(size);
      } else {
        error = where + "format is 430, 431, 431os2 or a record size of at least 41";
        return false;
      }
    } else if (keyword == "area") {
      std::string name;
      words >> name;
      if (name == "-") name.clear();  // an empty record
      areas.push_back(name);
    } else if (keyword == "entry") {
      HistoryEntry entry;
      std::string when;
      std::string size;
      std::string origin;
      if (!(words >> entry.area >> when >> entry.file >> size >> origin)) {
        error = where + "entry AREA WHEN FILE BYTES ORIGIN [DEST...]";
        return false;
      }
      uint64_t value;
      if (when.rfind("0x", 0) == 0) {
        char* end = nullptr;
        const unsigned long packed = std::strtoul(when.c_str() + 2, &end, 16);
        if (when.size() == 2 || when.size() > 10 || *end != '\0') {
          error = where + "a packed date-time is 0x and up to 8 hex digits";
          return false;
        }
        entry.date_time = static_cast<uint32_t>(packed);
      } else {
        const std::optional<Date> date = ParseDate(when.substr(0, 10));
        uint64_t h = 0;
        uint64_t m = 0;
        uint64_t s = 0;
        const bool time_ok =
            when.size() == 10 ||
            (when.size() == 19 && when[10] == '@' && ParseNumber(when.substr(11, 2), 23, h) &&
             ParseNumber(when.substr(14, 2), 59, m) && ParseNumber(when.substr(17, 2), 59, s));
        if (!date || !time_ok) {
          error = where + "WHEN is dd-mm-yyyy, dd-mm-yyyy@hh:mm:ss or a packed 0x value";
          return false;
        }
        entry.date_time =
            PackDateTime(*date, static_cast<int>(h), static_cast<int>(m), static_cast<int>(s));
      }
      if (!ParseNumber(size, 0xFFFFFFFFULL, value)) {
        error = where + "BYTES must be a number below 2^32";
        return false;
      }
      entry.size_bytes = static_cast<uint32_t>(value);
      std::vector<std::string> addresses = {origin};
      for (std::string word; words >> word;) addresses.push_back(word);
      for (size_t i = 0; i < addresses.size(); ++i) {
        const std::optional<Address> address = ParseAddress(addresses[i]);
        if (!address) {
          error = where + "bad address " + addresses[i];
          return false;
        }
        if (i == 0) {
          entry.origin = *address;
        } else {
          entry.destinations.push_back(*address);
        }
      }
      if (entry.destinations.size() > 65535) {
        error = where + "at most 65535 destinations";
        return false;
      }
      entries.push_back(entry);
    } else {
      error = where + "unknown keyword " + keyword;
      return false;
    }
  }
  return true;
}

bool WriteFromScript(const std::string& dir, const std::string& script_text, std::string& error) {
  Script script;
  return ParseScript(script_text, script, error) &&
         WriteDataDirectory(dir, script.areas, script.record_size, script.entries, error);
}

}  // namespace allfix_writer

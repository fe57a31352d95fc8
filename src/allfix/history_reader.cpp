#include "allfix/history_reader.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "allfix/byte_order.h"
#include "allfix/hash_index.h"
#include "allfix/traffic_record.h"

namespace talvek {
namespace {

constexpr int64_t kIndexEntrySize = 8;

// What the reader counts for one file echo while it reads, handed to the area at the end: an
// entry then touches a cache line or two instead of the area and the entry of every system
// that the file was sent to.
struct alignas(64) AreaCursor {
  static constexpr uint16_t kListSize = 8;

  AreaStat* area = nullptr;  // null while the file echo is unknown and not added yet
  int64_t import_count = 0;
  int64_t import_size = 0;
  int64_t export_count = 0;
  int64_t export_size = 0;
  DayNumber first = 0;  // the extremes of the valid dates seen; 0: none
  DayNumber last = 0;
  // The destinations of the area's last entry. A hub sends every file of an area to the same
  // systems, so an entry with the same list only adds to the list's pending counts.
  uint16_t list_size = 0;  // 0: no list
  int64_t pending_count = 0;
  int64_t pending_size = 0;
  uint64_t list[kListSize] = {};
  SystemStat* list_systems[kListSize] = {};
};

class HistoryCounter {
 public:
  HistoryCounter(AreaTable& areas, SystemTable& systems, Console& console)
      : areas_(areas), systems_(systems), console_(console) {}

  void AddTraffic(const TrafficRecord& record, const uint8_t* destinations) {
    systems_.AddOrMerge(record.Origin, 1, record.Size, 0, 0);
    AreaCursor& c = Cursor(record.AreaName);
    CountDestinations(c, record, destinations);
    if (c.area == nullptr) {
      // The first entry of an unknown file echo adds it, counted, and announces it.
      areas_.AddTraffic(record, console_);
      c.area = areas_.Find(record.AreaName);
      return;
    }
    c.import_count += 1;
    c.import_size += record.Size;
    c.export_count += record.DestCount;
    c.export_size += int64_t{record.DestCount} * record.Size;
    NoteDate(c, record.Day);
  }

  void NoteDateOnly(const TrafficRecord& record) {
    AreaCursor& c = Cursor(record.AreaName);
    if (c.area != nullptr) NoteDate(c, record.Day);
  }

  // Hands what the cursors hold to the areas and systems.
  void Finish() {
    for (AreaCursor& c : cursors_) {
      FlushList(c);
      if (c.area == nullptr) continue;
      // An area's dates are a minimum and a maximum: the extremes move them as all would.
      if (c.first != 0) {
        c.area->AddImport(0, 0, c.first);
        c.area->AddImport(0, 0, c.last);
      }
      c.area->AddImport(c.import_count, c.import_size, kNoDate);
      c.area->AddExport(c.export_count, c.export_size);
    }
  }

 private:
  AreaCursor& Cursor(const ShortName& name) {
    if (AreaCursor* c = index_.Find(name)) return *c;
    AreaCursor& c = cursors_.emplace_back();
    c.area = areas_.Find(name);
    index_.Add(name, &c);
    return c;
  }

  static void NoteDate(AreaCursor& c, DayNumber day) {
    if (day == kNoDate) return;
    if (c.first == 0 || day < c.first) c.first = day;
    if (c.last < day) c.last = day;
  }

  void CountDestinations(AreaCursor& c, const TrafficRecord& record, const uint8_t* bytes) {
    const uint16_t n = record.DestCount;
    if (n == 0) return;
    if (n == c.list_size && std::memcmp(bytes, c.list, n * sizeof(uint64_t)) == 0) {
      c.pending_count += 1;
      c.pending_size += record.Size;
      return;
    }
    FlushList(c);
    const bool keep = n <= AreaCursor::kListSize;
    for (uint16_t d = 0; d < n; ++d) {
      const uint64_t word = DecodeFixed64(bytes + size_t{d} * NodeAddress::kEncodedSize);
      SystemStat& system = systems_.Entry(word);
      system.AddExport(1, record.Size);
      if (keep) c.list_systems[d] = &system;
    }
    if (keep) std::memcpy(c.list, bytes, n * sizeof(uint64_t));
    c.list_size = keep ? n : 0;
  }

  static void FlushList(AreaCursor& c) {
    if (c.pending_count == 0 && c.pending_size == 0) return;
    for (uint16_t d = 0; d < c.list_size; ++d) {
      c.list_systems[d]->AddExport(c.pending_count, c.pending_size);
    }
    c.pending_count = 0;
    c.pending_size = 0;
  }

  AreaTable& areas_;
  SystemTable& systems_;
  Console& console_;
  std::deque<AreaCursor> cursors_;  // a deque keeps them in place as it grows
  HashIndex<ShortName, AreaCursor> index_;
};

}  // namespace

int64_t HistoryRecordCount(FileSystem& fs, Console& console, const std::string& search_path) {
  DataStream index(fs, console, search_path + "statfile.idx");
  return index.Size() / kIndexEntrySize;
}

void ShowHistoryProgress(Console& console, int64_t i, int64_t count) {
  console.Write("Read history info " + std::to_string(i * 100 / count) + "%\r");
}

void ReadHistory(const HistoryInput& input, DataStream& stream, AreaTable& areas,
                 SystemTable& systems) {
  const int64_t count = HistoryRecordCount(input.fs, input.console, input.search_path);
  HistoryCounter counter(areas, systems, input.console);
  TrafficRecord record;
  for (int64_t i = 0; i < count; ++i) {
    record.Load(stream);
    const int64_t address_bytes =
        int64_t{record.DestCount} * static_cast<int64_t>(NodeAddress::kEncodedSize);
    if (input.start <= record.Day && record.Day <= input.stop) {
      counter.AddTraffic(record, stream.View(static_cast<size_t>(address_bytes)));
    } else {
      counter.NoteDateOnly(record);
      stream.Seek(stream.Position() + address_bytes);
    }
    if (i % 256 == 0) ShowHistoryProgress(input.console, i, count);
  }
  counter.Finish();
  input.console.Write("Read history info Complete.\r\n");
}

}  // namespace talvek

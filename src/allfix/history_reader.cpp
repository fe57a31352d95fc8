#include "allfix/history_reader.h"

#include <algorithm>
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

  // An entry with the remembered list touches only this first cache line when the list is
  // short, as it is for most areas.
  AreaStat* area = nullptr;  // null while the file echo is unknown and not added yet
  DayNumber first = 0;       // the extremes of the valid dates seen; 0: none
  DayNumber last = 0;
  // The destinations of the area's last entry. A hub sends every file of an area to the same
  // systems, so the entries with the same list are only counted here until the list changes.
  bool has_list = false;
  uint16_t list_size = 0;
  int64_t pending_count = 0;  // entries with the list
  int64_t pending_size = 0;   // their kilobytes
  uint64_t list[kListSize] = {};
  // Counted already: the entries up to the last change of list.
  int64_t import_count = 0;
  int64_t import_size = 0;
  int64_t export_count = 0;
  int64_t export_size = 0;
  SystemStat* list_systems[kListSize] = {};
};

class HistoryCounter {
 public:
  HistoryCounter(AreaTable& areas, SystemTable& systems, Console& console)
      : areas_(areas), systems_(systems), console_(console) {}

  // The cursor of the area, added when there is none.
  AreaCursor& Cursor(const ShortName& name) {
    if (AreaCursor* c = index_.Find(name)) return *c;
    AreaCursor& c = cursors_.emplace_back();
    c.area = areas_.Find(name);
    index_.Add(name, &c);
    return c;
  }
  // The cursor of the area whose name field is at bytes, null when there is none yet; its
  // first line starts to load into the cache.
  AreaCursor* LookAhead(const uint8_t* bytes) const {
    ShortName name;
    name.Decode(bytes);
    AreaCursor* c = index_.Find(name);
    if (c != nullptr) __builtin_prefetch(c);
    return c;
  }

  void AddTraffic(AreaCursor& c, const TrafficRecord& record, const uint8_t* destinations) {
    systems_.AddOrMerge(record.Origin, 1, record.Size, 0, 0);
    if (c.area == nullptr) {
      // The first entry of an unknown file echo adds it, counted, and announces it.
      CountDestinations(record, destinations);
      areas_.AddTraffic(record, console_);
      c.area = areas_.Find(record.AreaName);
      return;
    }
    NoteDate(c, record.Day);
    if (SameList(c, record.DestCount, destinations)) {
      c.pending_count += 1;
      c.pending_size += record.Size;
      return;
    }
    FlushList(c);
    c.import_count += 1;
    c.import_size += record.Size;
    c.export_count += record.DestCount;
    c.export_size += int64_t{record.DestCount} * record.Size;
    const bool keep = record.DestCount <= AreaCursor::kListSize;
    CountDestinations(record, destinations, keep ? c.list_systems : nullptr);
    c.has_list = keep;
    if (keep) {
      c.list_size = record.DestCount;
      for (uint16_t d = 0; d < c.list_size; ++d) c.list[d] = Destination(destinations, d);
    }
  }

  void NoteDateOnly(AreaCursor& c, const TrafficRecord& record) {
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
  static uint64_t Destination(const uint8_t* bytes, uint16_t d) {
    return DecodeFixed64(bytes + size_t{d} * NodeAddress::kEncodedSize);
  }

  static void NoteDate(AreaCursor& c, DayNumber day) {
    if (day == kNoDate) return;
    if (c.first == 0 || day < c.first) c.first = day;
    if (c.last < day) c.last = day;
  }

  static bool SameList(const AreaCursor& c, uint16_t n, const uint8_t* bytes) {
    if (!c.has_list || n != c.list_size) return false;
    for (uint16_t d = 0; d < n; ++d) {
      if (Destination(bytes, d) != c.list[d]) return false;
    }
    return true;
  }

  // Each destination gets one export; their entries go to found when it is given.
  void CountDestinations(const TrafficRecord& record, const uint8_t* bytes,
                         SystemStat** found = nullptr) {
    for (uint16_t d = 0; d < record.DestCount; ++d) {
      SystemStat& system = systems_.Entry(Destination(bytes, d));
      system.AddExport(1, record.Size);
      if (found != nullptr) found[d] = &system;
    }
  }

  static void FlushList(AreaCursor& c) {
    if (c.pending_count == 0) return;
    for (uint16_t d = 0; d < c.list_size; ++d) {
      c.list_systems[d]->AddExport(c.pending_count, c.pending_size);
    }
    c.import_count += c.pending_count;
    c.import_size += c.pending_size;
    c.export_count += c.pending_count * c.list_size;
    c.export_size += c.pending_size * c.list_size;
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
  AreaCursor* next = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    record.Load(stream);
    AreaCursor& cursor = next != nullptr ? *next : counter.Cursor(record.AreaName);
    const int64_t address_bytes =
        int64_t{record.DestCount} * static_cast<int64_t>(NodeAddress::kEncodedSize);
    if (input.start <= record.Day && record.Day <= input.stop) {
      counter.AddTraffic(cursor, record, stream.View(static_cast<size_t>(address_bytes)));
    } else {
      counter.NoteDateOnly(cursor, record);
      stream.Seek(stream.Position() + address_bytes);
    }
    if (i % 256 == 0) ShowHistoryProgress(input.console, i, count);
    // The next entry's cursor is looked up now, so that its cache line loads while this
    // iteration ends and the next entry is decoded.
    size_t buffered = 0;
    const uint8_t* ahead = stream.Buffered(buffered);
    next = buffered >= ShortName::kFieldSize ? counter.LookAhead(ahead) : nullptr;
  }
  counter.Finish();
  input.console.Write("Read history info Complete.\r\n");
}

}  // namespace talvek

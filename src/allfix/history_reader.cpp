#include "allfix/history_reader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "allfix/byte_order.h"
#include "allfix/file_layout.h"
#include "allfix/hash_index.h"
#include "allfix/traffic_record.h"

namespace talvek {
namespace {

// What the reader counts for one file echo while it reads, handed to the area at the end: an
// entry then touches a cache line or two instead of the area and the entry of every system
// that the file was sent to.
struct alignas(64) AreaCursor {
  static constexpr uint16_t kListSize = 8;
  static constexpr uint8_t kChanging = 2;
  static constexpr int64_t kRetryEvery = 16;  // entries

  // An entry with the remembered list touches only this first cache line when the list holds
  // one or two systems, and the next one for a longer list.
  AreaStat* area = nullptr;  // null while the file echo is unknown and not added yet
  // The extremes of the valid dates seen; first above last while there are none.
  DayNumber first = std::numeric_limits<DayNumber>::max();
  DayNumber last = 0;
  // The destinations of the area's last entry. A hub sends every file of an area to the same
  // systems, so the entries with the same list are only counted here until the list changes.
  bool has_list = false;
  // Entries in a row whose list was not the one remembered, up to kChanging: an area whose
  // list changes from entry to entry is remembered only now and then.
  uint8_t misses = 0;
  uint16_t list_size = 0;
  int64_t pending_count = 0;  // entries with the list
  int64_t pending_size = 0;   // their kilobytes
  int64_t pending_bytes = 0;  // and their exact sizes
  uint64_t list[kListSize] = {};
  // Counted already: the entries up to the last change of list.
  int64_t import_count = 0;
  int64_t import_size = 0;
  int64_t import_bytes = 0;
  int64_t export_count = 0;
  int64_t export_size = 0;
  int64_t export_bytes = 0;
  SystemStat* list_systems[kListSize] = {};
};

// The name field of an entry as it stands, length byte and all 12 characters, whatever
// follows the name in it. Cursors are found by it without working out the name: two fields
// of one name (with other bytes after it) get two cursors of the same area, which add up.
struct NameField {
  NameField() = default;
  explicit NameField(const uint8_t* bytes)
      : lo(DecodeFixed64(bytes)), hi(DecodeFixed64(bytes + 8) & kHighBytes) {}
  bool operator==(const NameField& other) const { return lo == other.lo && hi == other.hi; }
  uint64_t Hash() const { return lo * kHashMultiplier ^ hi * kHashMultiplier2; }

  static constexpr uint64_t kHighBytes = (uint64_t{1} << 40) - 1;  // bytes 8 to 12
  uint64_t lo = 0;
  uint64_t hi = 0;
};

// Counts the entries into the cursors of their file echoes, and hands the sums to the areas and
// systems at the end.
//
// What keeps the remembered lists safe: an entry with the remembered list is counted into the
// cursor (pending) and its destinations' exports are added when the list changes or at the end
// (FlushList); every other entry is counted into the systems at once. Either way each entry adds
// exactly its import and one export per destination, each with its kilobytes and its bytes, so
// the totals do not depend on which lists are remembered, or when one is forgotten; remembering
// is only a matter of speed. The systems of a remembered list are held by pointer, which stays
// valid: table entries never move.
class HistoryCounter {
 public:
  HistoryCounter(const HistoryInput& input, AreaTable& areas, SystemTable& systems)
      : input_(input),
        areas_(areas),
        systems_(systems),
        in_interval_(input.start <= day_ && day_ <= input.stop) {}

  // The number of destinations of the entry whose fixed part is at bytes.
  static uint16_t DestCount(const uint8_t* bytes) {
    return DecodeFixed16(bytes + kEntryDestCountOffset);
  }

  // Whether the entry whose fixed part is at bytes lies in the interval.
  bool InInterval(const uint8_t* bytes) {
    const uint16_t date = DecodeFixed16(bytes + kEntryDateOffset);
    if (date != date_) {
      date_ = date;
      day_ = PackedDateToDayNumber(DecodeFixed32(bytes + kEntryDateTimeOffset));
      in_interval_ = input_.start <= day_ && day_ <= input_.stop;
    }
    return in_interval_;
  }

  // Counts the entry whose fixed part is at bytes. Its destinations follow it when it lies in
  // the interval; one outside the interval needs only its fixed part, since only its date is
  // noted. Only the fields that count are decoded, and the day of a date only when the date
  // changes, as it rarely does from one entry to the next.
  void Count(const uint8_t* bytes) {
    InInterval(bytes);
    const NameField field(bytes);
    AreaCursor* c = index_.Find(field);
    if (c == nullptr) c = &AddCursor(field, bytes);
    if (!in_interval_) {
      if (c->area != nullptr || Resolve(*c, bytes)) NoteDate(*c, day_);
      return;
    }
    CountInInterval(*c, bytes);
  }

  // Hands what the cursors hold to the areas and systems.
  void Finish() {
    for (size_t k = 0; k < cursor_count_; ++k) {
      AreaCursor& c = cursor_blocks_[k / kCursorBlock][k % kCursorBlock];
      FlushList(c);
      if (c.area == nullptr) continue;
      // An area's dates are a minimum and a maximum: the extremes move them as all would.
      if (c.first <= c.last) {
        c.area->AddImport(0, 0, 0, c.first);
        c.area->AddImport(0, 0, 0, c.last);
      }
      c.area->AddImport(c.import_count, c.import_size, c.import_bytes, kNoDate);
      c.area->AddExport(c.export_count, c.export_size, c.export_bytes);
    }
  }

 private:
  // Cursors stay in place as their number grows; a deque's blocks would hold only two.
  static constexpr size_t kCursorBlock = 64;

  // A file's size as the tables count it.
  struct FileSize {
    int64_t kilobytes;
    int64_t bytes;
  };

  // The rest of Count for an entry in the interval; out of line, so that Count is small
  // enough to go inline into the reading loop.
  [[gnu::noinline]] void CountInInterval(AreaCursor& c, const uint8_t* bytes) {
    const uint32_t file_bytes = DecodeFixed32(bytes + kEntrySizeOffset);
    const FileSize size{TrafficRecord::Kilobytes(file_bytes), file_bytes};
    systems_.Entry(DecodeFixed64(bytes + kEntryOriginOffset))
        .AddImport(1, size.kilobytes, size.bytes);
    const uint8_t* destinations = bytes + kEntrySize;
    const uint16_t n = DestCount(bytes);
    if (c.area == nullptr) {
      // A file echo that FAREAS.FIX lacks: its first entry adds it and announces it; one
      // added since through another field of its name is found. Either way the entry counts.
      CountDestinations(n, size, destinations);
      areas_.AddTraffic(TrafficRecord::Decode(bytes), input_.console);
      c.area = areas_.Find(Name(bytes));
      return;
    }
    NoteDate(c, day_);
    if (SameList(c, n, destinations)) {
      c.pending_count += 1;
      c.pending_size += size.kilobytes;
      c.pending_bytes += size.bytes;
      c.misses = 0;
      return;
    }
    FlushList(c);
    c.import_count += 1;
    c.import_size += size.kilobytes;
    c.import_bytes += size.bytes;
    c.export_count += n;
    c.export_size += int64_t{n} * size.kilobytes;
    c.export_bytes += int64_t{n} * size.bytes;
    const bool keep = n <= AreaCursor::kListSize && (c.misses < AreaCursor::kChanging ||
                                                     c.import_count % AreaCursor::kRetryEvery == 0);
    if (c.misses < AreaCursor::kChanging) ++c.misses;
    CountDestinations(n, size, destinations, keep ? c.list_systems : nullptr);
    c.has_list = keep;
    if (keep) {
      c.list_size = n;
      for (uint16_t d = 0; d < n; ++d) c.list[d] = Destination(destinations, d);
    }
  }

  // The field by value: in registers, it need not be stored for the call.
  [[gnu::noinline]] AreaCursor& AddCursor(NameField field, const uint8_t* bytes) {
    if (cursor_count_ % kCursorBlock == 0) {
      cursor_blocks_.push_back(std::make_unique<AreaCursor[]>(kCursorBlock));
    }
    AreaCursor& c = cursor_blocks_.back()[cursor_count_++ % kCursorBlock];
    c.area = areas_.Find(Name(bytes));
    index_.Add(field, &c);
    return c;
  }

  // The area of a cursor without one: it may have been added since, through another field of
  // its name.
  [[gnu::noinline]] bool Resolve(AreaCursor& c, const uint8_t* bytes) {
    c.area = areas_.Find(Name(bytes));
    return c.area != nullptr;
  }

  static ShortName Name(const uint8_t* bytes) {
    ShortName name;
    name.Decode(bytes + kEntryAreaNameOffset);
    return name;
  }

  static uint64_t Destination(const uint8_t* bytes, uint16_t d) {
    return DecodeFixed64(bytes + size_t{d} * kAddressSize);
  }

  static void NoteDate(AreaCursor& c, DayNumber day) {
    if (day == kNoDate) return;
    // Stored whether they move or not: which they do is random from entry to entry, and a
    // conditional store would be a branch.
    c.first = std::min(c.first, day);
    c.last = std::max(c.last, day);
  }

  static bool SameList(const AreaCursor& c, uint16_t n, const uint8_t* bytes) {
    if (!c.has_list || n != c.list_size) return false;
    for (uint16_t d = 0; d < n; ++d) {
      if (Destination(bytes, d) != c.list[d]) return false;
    }
    return true;
  }

  // Each destination gets one export; their entries go to found when it is given.
  void CountDestinations(uint16_t n, FileSize size, const uint8_t* bytes,
                         SystemStat** found = nullptr) {
    for (uint16_t d = 0; d < n; ++d) {
      SystemStat& system = systems_.Entry(Destination(bytes, d));
      system.AddExport(1, size.kilobytes, size.bytes);
      if (found != nullptr) found[d] = &system;
    }
  }

  static void FlushList(AreaCursor& c) {
    if (c.pending_count != 0) [[unlikely]]
      FlushPending(c);
  }

  // Out of line: an entry whose list is not the one remembered seldom follows entries that had
  // it, and inline, the sums of a flush were added, as zeros, for every such entry.
  [[gnu::noinline]] static void FlushPending(AreaCursor& c) {
    for (uint16_t d = 0; d < c.list_size; ++d) {
      c.list_systems[d]->AddExport(c.pending_count, c.pending_size, c.pending_bytes);
    }
    c.import_count += c.pending_count;
    c.import_size += c.pending_size;
    c.import_bytes += c.pending_bytes;
    c.export_count += c.pending_count * c.list_size;
    c.export_size += c.pending_size * c.list_size;
    c.export_bytes += c.pending_bytes * c.list_size;
    c.pending_count = 0;
    c.pending_size = 0;
    c.pending_bytes = 0;
  }

  const HistoryInput& input_;
  AreaTable& areas_;
  SystemTable& systems_;
  uint16_t date_ = 0;  // the date half last converted; 0 is no valid date
  DayNumber day_ = PackedDateToDayNumber(0);
  bool in_interval_ = false;
  std::vector<std::unique_ptr<AreaCursor[]>> cursor_blocks_;
  size_t cursor_count_ = 0;
  HashIndex<NameField, AreaCursor> index_;
};

}  // namespace

int64_t HistoryRecordCount(FileSystem& fs, Console& console, const std::string& search_path) {
  DataStream index(fs, console, search_path + std::string(kHistoryIndexFile.opened_as));
  return index.Size() / kIndexEntrySize;
}

void ShowHistoryProgress(Console& console, int64_t i, int64_t count) {
  if (console.ShowsProgress()) {
    console.Progress("Read history info " + std::to_string(i * 100 / count) + "%");
  }
}

void ReadHistory(const HistoryInput& input, DataStream& stream, AreaTable& areas,
                 SystemTable& systems) {
  const int64_t count = HistoryRecordCount(input.fs, input.console, input.search_path);
  HistoryCounter counter(input, areas, systems);
  std::vector<uint8_t> entry;  // an entry that runs past the stream's buffer
  for (int64_t i = 0; i < count;) {
    // The entries that lie wholly in the stream's buffer are counted where they are.
    size_t available = 0;
    const uint8_t* bytes = stream.Buffered(available);
    size_t used = 0;
    for (; i < count && available - used >= kEntrySize; ++i) {
      const uint8_t* e = bytes + used;
      const size_t size = kEntrySize + size_t{HistoryCounter::DestCount(e)} * kAddressSize;
      if (available - used < size) break;
      counter.Count(e);
      used += size;
      if (i % 256 == 0) ShowHistoryProgress(input.console, i, count);
    }
    stream.Seek(stream.Position() + static_cast<int64_t>(used));
    if (used > 0 || i == count) continue;
    // The next entry runs past the buffer: read through the stream, which may fail. The
    // destinations of an entry outside the interval are passed over unread.
    const uint8_t* fixed = stream.View(kEntrySize);
    const size_t addresses = size_t{HistoryCounter::DestCount(fixed)} * kAddressSize;
    entry.assign(fixed, fixed + kEntrySize);
    if (counter.InInterval(fixed)) {
      const uint8_t* destinations = stream.View(addresses);
      entry.insert(entry.end(), destinations, destinations + addresses);
    } else {
      stream.Seek(stream.Position() + static_cast<int64_t>(addresses));
    }
    // An entry outside the interval arrives without its destinations: Count reads none of them.
    counter.Count(entry.data());
    if (i % 256 == 0) ShowHistoryProgress(input.console, i, count);
    ++i;
  }
  counter.Finish();
  input.console.StatusLine("Read history info Complete.");
}

}  // namespace talvek

// The scan of the transfer history: frames its entries, carries an entry across the end of the
// stream's buffer, keeps those of the interval and remembers each file echo's destination
// list. What is counted is the accumulator's, a template parameter so that the reading loop
// keeps every call inline. An accumulator has:
//
//   using Area = ...;  using Destination = ...;      what it keeps per file echo and system
//   Area* FindArea(const ShortName& name);           null while the echo is unknown to it
//   Area* AddArea(const ShortName& name);            an absent echo, at its first entry of the
//                                                    interval
//   void Import(uint64_t origin, const Traffic& file);
//   Destination* FindDestination(uint64_t address);  never null
//   void Export(Destination& to, Area& area, const Traffic& files);
//   void Finish(Area& area, DayNumber first, DayNumber last, const Flow& flow);
//
// Addresses are eight bytes of an entry read as one little-endian word. Finish is called once
// per name field of an echo (see NameField), so an area may get it more than once; first is
// above last when no valid date was seen.
#ifndef TALVEK_ALLFIX_HISTORY_SCAN_H_
#define TALVEK_ALLFIX_HISTORY_SCAN_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "allfix/byte_order.h"
#include "allfix/file_layout.h"
#include "allfix/hash_index.h"
#include "allfix/short_name.h"
#include "allfix/traffic.h"
#include "base/console.h"
#include "base/data_stream.h"
#include "calendar/day_interval.h"
#include "calendar/day_number.h"

namespace talvek {

void ShowHistoryProgress(Console& console, int64_t i, int64_t count);

namespace history_scan_internal {

// What the scan holds for one file echo while it reads, handed to the accumulator at the end:
// an entry then touches a cache line or two instead of the area and the entry of every system
// that the file was sent to.
template <typename Accumulator>
struct alignas(64) AreaCursor {
  static constexpr uint16_t kListSize = 8;
  static constexpr uint8_t kChanging = 2;
  static constexpr int64_t kRetryEvery = 16;  // entries

  // An entry with the remembered list touches only this first cache line when the list holds
  // one or two systems, and the next one for a longer list.
  typename Accumulator::Area* area = nullptr;  // null while the echo is unknown and not added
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
  Traffic pending;  // the entries with the list
  uint64_t list[kListSize] = {};
  // Counted already: the entries up to the last change of list.
  Flow counted;
  typename Accumulator::Destination* list_destinations[kListSize] = {};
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

// Counts the entries into the cursors of their file echoes and the accumulator, and hands the
// cursors' sums to the accumulator at the end.
//
// What keeps the remembered lists safe: an entry with the remembered list is counted into the
// cursor (pending) and its destinations' exports are handed over when the list changes or at
// the end (FlushList); every other entry's exports are handed over at once. Either way each
// entry adds exactly its import and one export per destination, each with its kilobytes and
// its bytes, so the totals do not depend on which lists are remembered, or when one is
// forgotten; remembering is only a matter of speed. The destinations of a remembered list are
// held by pointer, which the accumulator keeps valid.
template <typename Accumulator>
class HistoryScan {
  using Cursor = AreaCursor<Accumulator>;

 public:
  HistoryScan(DayInterval interval, Accumulator accumulator)
      : interval_(interval),
        accumulator_(std::move(accumulator)),
        in_interval_(interval.Contains(day_)) {}

  // The accumulator with everything handed to it, after Finish.
  Accumulator Take() { return std::move(accumulator_); }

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
      in_interval_ = interval_.Contains(day_);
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
    Cursor* c = index_.Find(field);
    if (c == nullptr) c = &AddCursor(field, bytes);
    if (!in_interval_) {
      if (c->area != nullptr || Resolve(*c, bytes)) NoteDate(*c, day_);
      return;
    }
    CountInInterval(*c, bytes);
  }

  // Hands what the cursors hold to the accumulator.
  void Finish() {
    for (size_t k = 0; k < cursor_count_; ++k) {
      Cursor& c = cursor_blocks_[k / kCursorBlock][k % kCursorBlock];
      FlushList(c);
      if (c.area != nullptr) accumulator_.Finish(*c.area, c.first, c.last, c.counted);
    }
  }

 private:
  // Cursors stay in place as their number grows; a deque's blocks would hold only two.
  static constexpr size_t kCursorBlock = 64;

  // The rest of Count for an entry in the interval; out of line, so that Count is small
  // enough to go inline into the reading loop.
  [[gnu::noinline]] void CountInInterval(Cursor& c, const uint8_t* bytes) {
    const Traffic file = Traffic::OfFile(DecodeFixed32(bytes + kEntrySizeOffset));
    accumulator_.Import(DecodeFixed64(bytes + kEntryOriginOffset), file);
    const uint8_t* destinations = bytes + kEntrySize;
    const uint16_t n = DestCount(bytes);
    // A file echo that the accumulator lacks: its first entry adds it; one added since through
    // another field of its name is found.
    if (c.area == nullptr) [[unlikely]] {
      if (!Resolve(c, bytes)) c.area = accumulator_.AddArea(Name(bytes));
    }
    NoteDate(c, day_);
    if (SameList(c, n, destinations)) {
      c.pending += file;
      c.misses = 0;
      return;
    }
    FlushList(c);
    c.counted.imports += file;
    c.counted.exports += file.Times(n);
    const bool keep =
        n <= Cursor::kListSize &&
        (c.misses < Cursor::kChanging || c.counted.imports.count % Cursor::kRetryEvery == 0);
    if (c.misses < Cursor::kChanging) ++c.misses;
    CountDestinations(*c.area, n, file, destinations, keep ? c.list_destinations : nullptr);
    c.has_list = keep;
    if (keep) {
      c.list_size = n;
      for (uint16_t d = 0; d < n; ++d) c.list[d] = Destination(destinations, d);
    }
  }

  // The field by value: in registers, it need not be stored for the call.
  [[gnu::noinline]] Cursor& AddCursor(NameField field, const uint8_t* bytes) {
    if (cursor_count_ % kCursorBlock == 0) {
      cursor_blocks_.push_back(std::make_unique<Cursor[]>(kCursorBlock));
    }
    Cursor& c = cursor_blocks_.back()[cursor_count_++ % kCursorBlock];
    c.area = accumulator_.FindArea(Name(bytes));
    index_.Add(field, &c);
    return c;
  }

  // The area of a cursor without one: it may have been added since, through another field of
  // its name.
  [[gnu::noinline]] bool Resolve(Cursor& c, const uint8_t* bytes) {
    c.area = accumulator_.FindArea(Name(bytes));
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

  static void NoteDate(Cursor& c, DayNumber day) {
    if (day == kNoDate) return;
    // Stored whether they move or not: which they do is random from entry to entry, and a
    // conditional store would be a branch.
    c.first = std::min(c.first, day);
    c.last = std::max(c.last, day);
  }

  static bool SameList(const Cursor& c, uint16_t n, const uint8_t* bytes) {
    if (!c.has_list || n != c.list_size) return false;
    for (uint16_t d = 0; d < n; ++d) {
      if (Destination(bytes, d) != c.list[d]) return false;
    }
    return true;
  }

  // Each destination gets one export; they go to found when it is given.
  void CountDestinations(typename Accumulator::Area& area, uint16_t n, const Traffic& file,
                         const uint8_t* bytes,
                         typename Accumulator::Destination** found = nullptr) {
    for (uint16_t d = 0; d < n; ++d) {
      auto* destination = accumulator_.FindDestination(Destination(bytes, d));
      accumulator_.Export(*destination, area, file);
      if (found != nullptr) found[d] = destination;
    }
  }

  void FlushList(Cursor& c) {
    if (c.pending.count != 0) [[unlikely]]
      FlushPending(c);
  }

  // Out of line: an entry whose list is not the one remembered seldom follows entries that had
  // it, and inline, the sums of a flush were added, as zeros, for every such entry.
  [[gnu::noinline]] void FlushPending(Cursor& c) {
    for (uint16_t d = 0; d < c.list_size; ++d) {
      accumulator_.Export(*c.list_destinations[d], *c.area, c.pending);
    }
    c.counted.imports += c.pending;
    c.counted.exports += c.pending.Times(c.list_size);
    c.pending = {};
  }

  const DayInterval interval_;
  // Held here, not by reference: a call on it is then one load fewer per destination.
  Accumulator accumulator_;
  uint16_t date_ = 0;  // the date half last converted; 0 is no valid date
  DayNumber day_ = PackedDateToDayNumber(0);
  bool in_interval_ = false;
  std::vector<std::unique_ptr<Cursor[]>> cursor_blocks_;
  size_t cursor_count_ = 0;
  HashIndex<NameField, Cursor> index_;
};

}  // namespace history_scan_internal

// Reads the count entries of the history from the stream into the accumulator, and gives it
// back with what it counted.
template <typename Accumulator>
Accumulator ScanHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                        Accumulator accumulator) {
  using Scan = history_scan_internal::HistoryScan<Accumulator>;
  Scan scan(interval, std::move(accumulator));
  std::vector<uint8_t> entry;  // an entry that runs past the stream's buffer
  for (int64_t i = 0; i < count;) {
    // The entries that lie wholly in the stream's buffer are counted where they are.
    size_t available = 0;
    const uint8_t* bytes = stream.Buffered(available);
    size_t used = 0;
    for (; i < count && available - used >= kEntrySize; ++i) {
      const uint8_t* e = bytes + used;
      const size_t size = kEntrySize + size_t{Scan::DestCount(e)} * kAddressSize;
      if (available - used < size) break;
      scan.Count(e);
      used += size;
      if (i % 256 == 0) ShowHistoryProgress(console, i, count);
    }
    stream.Seek(stream.Position() + static_cast<int64_t>(used));
    if (used > 0 || i == count) continue;
    // The next entry runs past the buffer: read through the stream, which may fail. The
    // destinations of an entry outside the interval are passed over unread.
    const uint8_t* fixed = stream.View(kEntrySize);
    const size_t addresses = size_t{Scan::DestCount(fixed)} * kAddressSize;
    entry.assign(fixed, fixed + kEntrySize);
    if (scan.InInterval(fixed)) {
      const uint8_t* destinations = stream.View(addresses);
      entry.insert(entry.end(), destinations, destinations + addresses);
    } else {
      stream.Seek(stream.Position() + static_cast<int64_t>(addresses));
    }
    // An entry outside the interval arrives without its destinations: Count reads none of them.
    scan.Count(entry.data());
    if (i % 256 == 0) ShowHistoryProgress(console, i, count);
    ++i;
  }
  scan.Finish();
  console.StatusLine("Read history info Complete.");
  return scan.Take();
}

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HISTORY_SCAN_H_

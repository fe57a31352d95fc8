// The scan of the transfer history: frames its entries, carries an entry across the end of the
// stream's buffer, keeps those of the interval and remembers each file echo's destination
// list. What is counted is the accumulator's, a template parameter so that the reading loop
// keeps every call inline. An accumulator has:
//
//   using Area = ...;  using Destination = ...;      what it keeps per file echo and system
//   Area* FindArea(const ShortName& name);           null while the echo is unknown to it
//   Area* AddArea(const ShortName& name);            an absent echo, at its first entry of the
//                                                    interval
//   using Systems = ...;                             finds systems by address, a local that
//   Systems FindSystems();                           lookups share until a system is added:
//     Destination* Systems::Find(uint64_t address) const;   null while the system is unknown
//     Destination& Systems::Entry(uint64_t address);        added when unknown
//   void Import(Area& area, Destination& from, const Traffic& file);   one file:
//                                                    Traffic::OfFile of its size
//   void Export(Destination& to, Area& area, const Traffic& files);
//   void Finish(Area& area, DayNumber first, DayNumber last, const Flow& flow);
//
// Addresses are eight bytes of an entry read as one little-endian word. Finish is called once
// per name field of an echo (see NameField), so an area may get it more than once; first is
// above last when no valid date was seen.
#ifndef TALVEK_ALLFIX_HISTORY_SCAN_H_
#define TALVEK_ALLFIX_HISTORY_SCAN_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
#include "base/read_soon.h"
#include "calendar/day_interval.h"
#include "calendar/day_number.h"
#include "calendar/packed_day_table.h"

namespace talvek {

void ShowHistoryProgress(Console& console, int64_t i, int64_t count);

namespace history_scan_internal {

// The name field of an entry as it stands, length byte and all 12 characters, whatever
// follows the name in it. Cursors are found by it without working out the name: two fields
// of one name (with other bytes after it) get two cursors of the same area, which add up.
// Its 13 bytes as two words that overlap, bytes 0 to 7 and 5 to 12: two loads and no mask.
struct NameField {
  NameField() = default;
  explicit NameField(const uint8_t* bytes)
      : lo(DecodeFixed64(bytes)), hi(DecodeFixed64(bytes + kNameFieldSize - 8)) {}
  bool operator==(const NameField& other) const { return lo == other.lo && hi == other.hi; }
  uint64_t Hash() const { return (lo ^ hi) * kHashMultiplier; }

  // Equal to no field: the bytes 5 to 7 that the words share differ.
  static NameField None() {
    NameField none;
    none.hi = 1;
    return none;
  }

  uint64_t lo = 0;
  uint64_t hi = 0;
};

// Two addresses, compared at once; GCC's vectors are plain words where the processor has none.
using AddressPair = uint64_t __attribute__((vector_size(16)));

// Of a list of n addresses: the first n lanes whole, the others none.
struct alignas(16) LaneMask {
  uint64_t lanes[8];
};
inline constexpr std::array<LaneMask, 9> kLaneMasks = [] {
  std::array<LaneMask, 9> masks{};
  for (size_t n = 0; n < masks.size(); ++n) {
    for (size_t d = 0; d < n; ++d) masks[n].lanes[d] = ~uint64_t{0};
  }
  return masks;
}();

// What the scan holds for one file echo while it reads, handed to the accumulator at the end:
// an entry then touches a cache line or two instead of the area and the entry of every system
// that the file was sent to.
template <typename Accumulator>
struct alignas(64) AreaCursor {
  static constexpr uint16_t kListSize = 8;
  static constexpr uint32_t kNoList = 0x10000;  // a list_size that no entry announces
  static constexpr uint32_t kChanging = 2;
  static constexpr int64_t kRetryEvery = 64;  // entries

  // An entry in the interval with the remembered list touches only this first cache line and
  // the next, where the list is, beside its slot in the index; one outside the interval only
  // the slot, which holds the extremes of the cursor's dates.
  NameField field;                             // the key the cursor is found by
  typename Accumulator::Area* area = nullptr;  // null while the echo is unknown and not added
  // The size of the list of the area's last entry, kNoList while none is remembered. A hub
  // sends every file of an area to the same systems, so the entries with the same list are
  // only counted here until the list changes.
  uint32_t list_size = kNoList;
  // Entries in a row whose list was not the one remembered, up to kChanging: an area whose
  // list changes from entry to entry is remembered only now and then. Not a byte: a store to
  // a byte may alias anything, and the compiler would read the tables' sizes again after it.
  uint32_t misses = 0;
  Traffic pending;  // the entries with the list
  // kLaneMasks[list_size] while a list is remembered: kept, not looked up by the size, since
  // the lookup cost every entry of the interval three instructions.
  const LaneMask* list_mask = nullptr;
  alignas(16) uint64_t list[kListSize] = {};  // compared two at a time (see AddressPair)
  // Counted already: the entries up to the last change of list.
  Flow counted;
  typename Accumulator::Destination* list_destinations[kListSize] = {};
  // While the area is null: the next cursor of the same name without one (see
  // HistoryScan::unknown_).
  AreaCursor* next_unknown = nullptr;
};

// The cursors by their name fields, with the extremes of each one's dates beside its key, so
// that an entry outside the interval touches only its slot: open addressing over slots of
// 32 bytes. Empty slots hold a field that equals no entry's and no cursor: a probe compares
// before it asks whether the slot was empty, and the usual probe, a hit in its home slot,
// tests nothing else.
template <typename Cursor>
class CursorIndex {
 public:
  struct Slot {
    NameField field = NameField::None();
    // The extremes of the valid dates seen. The first is unsigned, so that kNoDate is the
    // largest and a minimum passes it over, as the maximum passes it over for the last;
    // kNoFirst while there is none.
    static constexpr uint32_t kNoFirst = static_cast<uint32_t>(kNoDate);
    uint32_t first = kNoFirst;
    DayNumber last = 0;
    Cursor* cursor = nullptr;  // null in an empty slot
  };
  static constexpr unsigned kSlotBits = 5;
  static constexpr size_t kSlotMask = (size_t{1} << kSlotBits) - 1;
  static_assert(sizeof(Slot) == size_t{1} << kSlotBits);

  CursorIndex() : slots_(size_t{1} << kInitialBits) {}
  CursorIndex(const CursorIndex&) = delete;
  CursorIndex& operator=(const CursorIndex&) = delete;

  // The index as it stands, until the next Add (see HashIndex::View).
  class View {
   public:
    // The home slot apart: the usual probe then neither jumps into a loop nor reads the mask.
    // Slots are found by their offsets in bytes, the home slot's taken from the hash by a
    // shift and a mask: an index would be scaled by two more instructions for every entry.
    Slot* Find(const NameField& field) const {
      size_t at = static_cast<size_t>(field.Hash() >> shift_) & ~kSlotMask;
      Slot* s = SlotAt(at);
      if (s->field == field) [[likely]]
        return s;
      while (s->cursor != nullptr) {
        at = (at + sizeof(Slot)) & bytes_mask_;
        s = SlotAt(at);
        if (s->field == field) return s;
      }
      return nullptr;
    }

   private:
    friend class CursorIndex;
    View(Slot* slots, uint32_t shift, uint32_t mask)
        : slots_(reinterpret_cast<char*>(slots)),
          shift_(shift - kSlotBits),
          bytes_mask_((size_t{mask} << kSlotBits) | kSlotMask) {}
    Slot* SlotAt(size_t at) const { return reinterpret_cast<Slot*>(slots_ + at); }
    char* slots_;
    uint32_t shift_;  // leaves the home slot's offset, and a slot's worth of bits below it
    size_t bytes_mask_;
  };

  View Snapshot() { return View(slots_.data(), shift_, mask_); }
  Slot* Find(const NameField& field) { return Snapshot().Find(field); }

  // The cursor's field must not be present yet; its slot.
  Slot& Add(Cursor* c) {
    // At most a quarter full, as the tables' hash indexes are (see hash_index.h).
    if (4 * (count_ + 1) > slots_.size()) Grow();
    ++count_;
    Slot& s = Place(c->field);
    s.cursor = c;
    return s;
  }

 private:
  static constexpr unsigned kInitialBits = 6;

  Slot& Place(const NameField& field) {
    size_t i = static_cast<size_t>(field.Hash() >> shift_);
    while (slots_[i].cursor != nullptr) i = (i + 1) & mask_;
    slots_[i].field = field;
    return slots_[i];
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    mask_ = static_cast<uint32_t>(slots_.size() - 1);
    for (const Slot& s : old) {
      if (s.cursor != nullptr) Place(s.field) = s;
    }
  }

  std::vector<Slot> slots_;
  uint32_t shift_ = 64 - kInitialBits;  // slots_.size() is 2^(64 - shift_), as in HashIndex
  uint32_t mask_ = (uint32_t{1} << kInitialBits) - 1;
  size_t count_ = 0;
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
//
// An entry's day is looked up in a table of every date word, and its cursor's slot in the index
// holds the name field and the extremes of the dates: the fast path of an entry outside the
// interval is a load of the day, a probe and the two extremes.
template <typename Accumulator>
class HistoryScan {
  using Cursor = AreaCursor<Accumulator>;
  using Slot = typename CursorIndex<Cursor>::Slot;

 public:
  HistoryScan(DayInterval interval, Accumulator accumulator)
      : start_(static_cast<uint32_t>(interval.start)),
        span_(interval.stop < interval.start
                  ? 0
                  : static_cast<uint32_t>(interval.stop) - static_cast<uint32_t>(interval.start)),
        accumulator_(std::move(accumulator)) {
    // An empty interval: a start that no day reaches.
    if (interval.stop < interval.start) start_ = uint32_t{1} << 31;
  }

  // The accumulator with everything handed to it, after Finish.
  Accumulator Take() { return std::move(accumulator_); }

  // The number of destinations of the entry whose fixed part is at bytes.
  static uint16_t DestCount(const uint8_t* bytes) {
    return DecodeFixed16(bytes + kEntryDestCountOffset);
  }

  // Whether the entry whose fixed part is at bytes lies in the interval.
  bool InInterval(const uint8_t* bytes) const { return Contains(Day(bytes)); }

  // What the fast path reads for every entry, copied for a run of entries so that it stays in
  // registers: the scan's own members would be read again after every store to a cursor.
  // Stale once the general path has added a cursor or a system; made again after it.
  struct Lookups {
    const DayNumber* days;
    uint32_t start;
    uint32_t span;
    typename CursorIndex<Cursor>::View cursors;
    typename Accumulator::Systems systems;
  };
  Lookups MakeLookups() {
    return {days_.Days(), start_, span_, index_.Snapshot(), accumulator_.FindSystems()};
  }

  // What CountFast leaves of an entry to the general path: nothing, the whole entry (Count),
  // or the exports to its destinations from the from-th on (ExportFrom).
  struct Left {
    enum What : uint16_t { kNothing, kEntry, kExports } what;
    uint16_t from;
  };

  // Counts the entry as Count would, as far as that needs no call. It leaves the whole entry
  // of a cursor that is new or has no area, of an origin that the accumulator lacks, and one
  // whose list is to be remembered or whose remembered list has entries to hand over; it has
  // then changed no more than the extremes of the cursor's dates, which Count notes again to
  // the same effect. Of an entry whose list it does not remember it leaves the exports from
  // the first destination that the accumulator lacks. Without a call in it, the loop of a run
  // keeps its state in registers.
  //
  // A cursor without an area is not tested for: the dates that it notes are forgotten when it
  // gets one (see unknown_), and its entries of the interval reach the general path through
  // the test of the list, since it has none and no misses.
  //
  // kRoomy: the entry's bytes are followed by at least a whole list's, which its list may be
  // compared with at once (SameListAtOnce).
  template <bool kRoomy>
  Left CountFast(const Lookups& l, const uint8_t* bytes) {
    const DayNumber day = l.days[DecodeFixed16(bytes + kEntryDateOffset)];
    Slot* slot = l.cursors.Find(NameField(bytes));
    if (slot == nullptr) [[unlikely]]
      return {Left::kEntry, 0};
    NoteDate(*slot, day);
    if (static_cast<uint32_t>(day) - l.start > l.span) return {Left::kNothing, 0};
    Cursor* const c = slot->cursor;
    auto* origin = l.systems.Find(DecodeFixed64(bytes + kEntryOriginOffset));
    if (origin == nullptr) [[unlikely]]
      return {Left::kEntry, 0};
    const uint16_t n = DestCount(bytes);
    const uint8_t* const destinations = bytes + kEntrySize;
    if (kRoomy ? SameListAtOnce(*c, n, destinations) : SameList(*c, n, destinations)) [[likely]] {
      const Traffic file = Traffic::OfFile(DecodeFixed32(bytes + kEntrySizeOffset));
      accumulator_.Import(*c->area, *origin, file);
      c->pending += file;
      c->misses = 0;
      return {Left::kNothing, 0};
    }
    // Another list, which follows no pending entries and which CountInInterval would neither
    // remember nor count as a miss (misses is kChanging already and stays so).
    if (c->pending.count != 0 || c->misses < Cursor::kChanging ||
        (n <= Cursor::kListSize && (c->counted.imports.count + 1) % Cursor::kRetryEvery == 0)) {
      return {Left::kEntry, 0};
    }
    const Traffic file = Traffic::OfFile(DecodeFixed32(bytes + kEntrySizeOffset));
    accumulator_.Import(*c->area, *origin, file);
    c->counted.imports += file;
    c->counted.exports += file.Times(n);
    c->list_size = Cursor::kNoList;
    for (uint16_t d = 0; d < n; ++d) {
      auto* to = l.systems.Find(Destination(destinations, d));
      if (to == nullptr) [[unlikely]]
        return {Left::kExports, d};
      accumulator_.Export(*to, *c->area, file);
    }
    return {Left::kNothing, 0};
  }

  // The rest of an entry that CountFast left at its from-th destination.
  [[gnu::noinline]] void ExportFrom(const uint8_t* bytes, uint16_t from) {
    Cursor& c = *index_.Find(NameField(bytes))->cursor;
    const Traffic file = Traffic::OfFile(DecodeFixed32(bytes + kEntrySizeOffset));
    auto systems = accumulator_.FindSystems();
    for (uint16_t d = from; d < DestCount(bytes); ++d) {
      Export(systems, *c.area, Destination(bytes + kEntrySize, d), file);
    }
  }

  // Counts the entry whose fixed part is at bytes. Its destinations follow it when it lies in
  // the interval; one outside the interval needs only its fixed part, since only its date is
  // noted. Only the fields that count are decoded.
  [[gnu::noinline]] void Count(const uint8_t* bytes) {
    const DayNumber day = Day(bytes);
    const bool in_interval = Contains(day);
    const NameField field(bytes);
    Slot* slot = index_.Find(field);
    if (slot == nullptr) [[unlikely]]
      slot = &AddCursor(field, bytes);
    Cursor* const c = slot->cursor;
    // A file echo that the accumulator lacks: its first entry of the interval adds it (and
    // gives it to the cursors of the other fields of its name); outside the interval, an echo
    // that is still unknown notes nothing.
    if (c->area == nullptr) [[unlikely]] {
      if (!Resolve(*c, bytes, in_interval)) return;
    }
    NoteDate(*slot, day);
    if (in_interval) CountInInterval(*c, bytes);
  }

  // Hands what the cursors hold to the accumulator.
  void Finish() {
    for (size_t k = 0; k < cursor_count_; ++k) {
      Cursor& c = cursor_blocks_[k / kCursorBlock][k % kCursorBlock];
      FlushList(c);
      if (c.area == nullptr) continue;
      const Slot& slot = *index_.Find(c.field);
      const DayNumber first = slot.first == Slot::kNoFirst ? std::numeric_limits<DayNumber>::max()
                                                           : static_cast<DayNumber>(slot.first);
      accumulator_.Finish(*c.area, first, slot.last, c.counted);
    }
  }

 private:
  // Cursors stay in place as their number grows; a deque's blocks would hold only two.
  static constexpr size_t kCursorBlock = 64;

  DayNumber Day(const uint8_t* bytes) const {
    return days_[DecodeFixed16(bytes + kEntryDateOffset)];
  }

  // DayInterval::Contains in one comparison: a day below the start wraps round to far above
  // the span, and so does kNoDate, since the interval's days are valid ones.
  bool Contains(DayNumber day) const { return static_cast<uint32_t>(day) - start_ <= span_; }

  // The rest of Count for an entry in the interval of a known area.
  void CountInInterval(Cursor& c, const uint8_t* bytes) {
    const Traffic file = Traffic::OfFile(DecodeFixed32(bytes + kEntrySizeOffset));
    auto systems = accumulator_.FindSystems();
    accumulator_.Import(*c.area, systems.Entry(DecodeFixed64(bytes + kEntryOriginOffset)), file);
    const uint8_t* destinations = bytes + kEntrySize;
    const uint16_t n = DestCount(bytes);
    if (SameList(c, n, destinations)) [[likely]] {
      c.pending += file;
      c.misses = 0;
      return;
    }
    // Another list: the entries with the remembered one are handed over first, this entry's
    // exports at once. An area whose list changes from entry to entry (inline, as that is
    // the usual entry of such a history) keeps a new one only now and then.
    FlushList(c);
    c.counted.imports += file;
    c.counted.exports += file.Times(n);
    const bool keep =
        n <= Cursor::kListSize &&
        (c.misses < Cursor::kChanging || c.counted.imports.count % Cursor::kRetryEvery == 0);
    if (c.misses < Cursor::kChanging) ++c.misses;
    if (keep) [[unlikely]] {
      Remember(c, n, DecodeFixed32(bytes + kEntrySizeOffset), destinations);
      return;
    }
    c.list_size = Cursor::kNoList;
    // By pointer: the count of destinations need not be kept for the test.
    const uint8_t* const end = destinations + size_t{n} * kAddressSize;
    for (const uint8_t* d = destinations; d != end; d += kAddressSize) {
      Export(systems, *c.area, DecodeFixed64(d), file);
    }
  }

  // The file by its size: a Traffic by value would be passed in memory, which the caller would
  // then fill for every entry. Its own copy, which no export can alias, stays in registers.
  [[gnu::noinline]] void Remember(Cursor& c, uint16_t n, uint32_t size,
                                  const uint8_t* destinations) {
    const Traffic file = Traffic::OfFile(size);
    c.list_size = n;
    c.list_mask = &kLaneMasks[n];
    auto systems = accumulator_.FindSystems();
    for (uint16_t d = 0; d < n; ++d) {
      c.list[d] = Destination(destinations, d);
      c.list_destinations[d] = Export(systems, *c.area, c.list[d], file);
    }
  }

  // The field by value: in registers, it need not be stored for the call.
  [[gnu::noinline]] Slot& AddCursor(NameField field, const uint8_t* bytes) {
    if (cursor_count_ % kCursorBlock == 0) {
      cursor_blocks_.push_back(std::make_unique<Cursor[]>(kCursorBlock));
    }
    Cursor& c = cursor_blocks_.back()[cursor_count_++ % kCursorBlock];
    c.field = field;
    const ShortName name = Name(bytes);
    c.area = accumulator_.FindArea(name);
    Slot& slot = index_.Add(&c);
    if (c.area == nullptr) {
      if (Cursor* first = unknown_.Find(name)) {
        c.next_unknown = first->next_unknown;
        first->next_unknown = &c;
      } else {
        unknown_.Add(name, &c);
      }
    }
    return slot;
  }

  // The area of a cursor without one, added in the interval. It goes to every cursor of its
  // name, each noting its dates from now on only.
  [[gnu::noinline]] bool Resolve(Cursor& c, const uint8_t* bytes, bool in_interval) {
    if (!in_interval) return false;
    const ShortName name = Name(bytes);
    auto* area = accumulator_.AddArea(name);
    for (Cursor* u = unknown_.Find(name); u != nullptr; u = u->next_unknown) {
      u->area = area;
      Slot& slot = *index_.Find(u->field);
      slot.first = Slot::kNoFirst;
      slot.last = 0;
    }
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

  // No test for kNoDate (see CursorIndex::Slot::first). Stored whether they move or not: which
  // they do is random from entry to entry, and a conditional store would be a branch.
  static void NoteDate(Slot& slot, DayNumber day) {
    if (static_cast<uint32_t>(day) < slot.first) [[unlikely]]
      slot.first = static_cast<uint32_t>(day);
    slot.last = std::max(slot.last, day);
  }

  // The destinations from the last down, entered at the count: a loop would test the count
  // again after each of them.
  static bool SameList(const Cursor& c, uint16_t n, const uint8_t* bytes) {
    static_assert(Cursor::kListSize == 8, "one case for each size of a remembered list");
    if (n != c.list_size) return false;  // kNoList too
    const auto same = [&](uint16_t d) { return Destination(bytes, d) == c.list[d]; };
    switch (n) {
      case 8:
        if (!same(7)) return false;
        [[fallthrough]];
      case 7:
        if (!same(6)) return false;
        [[fallthrough]];
      case 6:
        if (!same(5)) return false;
        [[fallthrough]];
      case 5:
        if (!same(4)) return false;
        [[fallthrough]];
      case 4:
        if (!same(3)) return false;
        [[fallthrough]];
      case 3:
        if (!same(2)) return false;
        [[fallthrough]];
      case 2:
        if (!same(1)) return false;
        [[fallthrough]];
      case 1:
        return same(0);
      default:  // 0: a list of no destinations
        return true;
    }
  }

  // SameList without a branch on the size of the list, which changes from echo to echo and
  // mispredicts: all eight places compared, those past n masked out. Reads a whole list's bytes
  // at bytes, whatever n.
  static bool SameListAtOnce(const Cursor& c, uint16_t n, const uint8_t* bytes) {
    static_assert(Cursor::kListSize == std::size(LaneMask{}.lanes));
    if (n != c.list_size) return false;  // kNoList too
    const uint64_t* const mask = c.list_mask->lanes;
    AddressPair differ = {0, 0};
    for (size_t d = 0; d < Cursor::kListSize; d += 2) {
      AddressPair entry, list, lanes;
      std::memcpy(&entry, bytes + d * kAddressSize, sizeof entry);
      std::memcpy(&list, __builtin_assume_aligned(&c.list[d], 16), sizeof list);
      std::memcpy(&lanes, __builtin_assume_aligned(&mask[d], 16), sizeof lanes);
      differ |= (entry ^ list) & lanes;
    }
    return (differ[0] | differ[1]) == 0;
  }

  // One export of the files to the address; its destination.
  typename Accumulator::Destination* Export(typename Accumulator::Systems& systems,
                                            typename Accumulator::Area& area, uint64_t address,
                                            const Traffic& files) {
    auto* destination = &systems.Entry(address);
    accumulator_.Export(*destination, area, files);
    return destination;
  }

  void FlushList(Cursor& c) {
    if (c.pending.count != 0) [[unlikely]]
      FlushPending(c);
  }

  // Out of line: an entry whose list is not the one remembered seldom follows entries that had
  // it, and inline, the sums of a flush were added, as zeros, for every such entry.
  [[gnu::noinline]] void FlushPending(Cursor& c) {
    // Only a remembered list has pending entries: list_size is the list's.
    const Traffic pending = c.pending;
    for (uint32_t d = 0; d < c.list_size; ++d) {
      accumulator_.Export(*c.list_destinations[d], *c.area, pending);
    }
    c.counted.imports += pending;
    c.counted.exports += pending.Times(c.list_size);
    c.pending = {};
  }

  uint32_t start_;
  uint32_t span_;  // the interval's days after its first
  // Held here, not by reference: a call on it is then one load fewer per destination.
  Accumulator accumulator_;
  const PackedDayTable days_;
  std::vector<std::unique_ptr<Cursor[]>> cursor_blocks_;
  size_t cursor_count_ = 0;
  CursorIndex<Cursor> index_;
  // The cursors of each name that the accumulator lacks, chained by next_unknown. An area is
  // only added through a cursor's Resolve, which gives it to them all: a cursor's area is null
  // exactly while the accumulator lacks its name, and no cursor of a name that it has needs
  // looking up by name again.
  HashIndex<ShortName, Cursor> unknown_;
};

}  // namespace history_scan_internal

namespace history_scan_internal {

inline constexpr size_t kLargestEntry = kEntrySize + size_t{0xFFFF} * kAddressSize;

// How far ahead of the entry being counted the stream is asked for: a page on, since the
// processor's own prefetching of a sequential read stops at the end of a page. A scan of a
// large history took 3 to 15 % less time with it, in runs that took turns with one without.
inline constexpr uintptr_t kReadAhead = 4096;

// Counts the entries from the i-th on that lie wholly in bytes[0, available), up to the
// stop-th; the bytes that they took. Where the window moves on, counting stops where the
// largest entry might no longer fit, to go on in the next window.
template <typename Scan>
size_t CountWhole(Scan& scan, const uint8_t* bytes, size_t available, int64_t& i, int64_t stop,
                  bool window_moves) {
  const uint8_t* e = bytes;
  const uint8_t* const end = bytes + available;
  // Before roomy, the largest entry fits, and so does a whole list after an entry's fixed part:
  // the usual entry needs no test of its size, and its list is compared at once.
  static_assert(kLargestEntry >= kEntrySize + sizeof(LaneMask::lanes));
  const uint8_t* const roomy = available > kLargestEntry ? end - kLargestEntry : bytes;
  int64_t left = stop - i;  // one register, not the caller's variable and the stop
  auto lookups = scan.MakeLookups();
  for (; left > 0; --left) {
    const bool room = e < roomy;
    if (!room) [[unlikely]] {
      if (window_moves || static_cast<size_t>(end - e) < kEntrySize ||
          static_cast<size_t>(end - e) < kEntrySize + size_t{Scan::DestCount(e)} * kAddressSize) {
        break;
      }
    }
    const size_t size = kEntrySize + size_t{Scan::DestCount(e)} * kAddressSize;
    // As a number: the address may lie past the buffer, where a pointer may not point. A
    // prefetch of memory that is not there is only dropped.
    ReadSoon(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(e) + kReadAhead));
    const auto left_of_entry = room ? scan.template CountFast<true>(lookups, e)
                                    : scan.template CountFast<false>(lookups, e);
    if (left_of_entry.what != Scan::Left::kNothing) [[unlikely]] {
      if (left_of_entry.what == Scan::Left::kEntry) {
        scan.Count(e);
      } else {
        scan.ExportFrom(e, left_of_entry.from);
      }
      lookups = scan.MakeLookups();
    }
    e += size;
  }
  i = stop - left;
  return static_cast<size_t>(e - bytes);
}

}  // namespace history_scan_internal

// Reads the count entries of the history from the stream into the accumulator, and gives it
// back with what it counted.
template <typename Accumulator>
Accumulator ScanHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                        Accumulator accumulator) {
  using Scan = history_scan_internal::HistoryScan<Accumulator>;
  // A progress line follows each entry whose number is a multiple of this.
  constexpr int64_t kProgressEvery = 256;
  Scan scan(interval, std::move(accumulator));
  std::vector<uint8_t> entry;  // an entry that runs past the stream's buffer
  for (int64_t i = 0; i < count;) {
    // The entries that lie wholly in the stream's buffer are counted where they are, in runs
    // that end where a progress line is due.
    size_t available = 0;
    bool window_moves = false;
    const uint8_t* bytes =
        stream.BufferedAhead(history_scan_internal::kLargestEntry + 1, available, window_moves);
    size_t used = 0;
    while (i < count) {
      const int64_t stop =
          std::min(count, (i + kProgressEvery - 1) / kProgressEvery * kProgressEvery + 1);
      used += history_scan_internal::CountWhole(scan, bytes + used, available - used, i, stop,
                                                window_moves);
      if (i < stop) break;  // the next entry runs past the buffer
      if ((i - 1) % kProgressEvery == 0) ShowHistoryProgress(console, i - 1, count);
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
    if (i % kProgressEvery == 0) ShowHistoryProgress(console, i, count);
    ++i;
  }
  scan.Finish();
  console.StatusLine("Read history info Complete.");
  return scan.Take();
}

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HISTORY_SCAN_H_

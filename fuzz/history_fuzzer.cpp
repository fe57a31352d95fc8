// STATFILE.FIX of any bytes, with any STATFILE.IDX size, interval and stream buffer. The reader
// fails exactly when the history ends before an entry that must be read does, and otherwise its
// tables hold what a plain count of the decoded entries gives, area by area and system by
// system: traffic credited to the wrong system or area is found, not only totals that differ.
// Read with the links, each pair of a system and an echo holds what the plain count gives it.
#include <array>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "allfix/byte_order.h"
#include "allfix/file_layout.h"
#include "allfix/history_reader.h"
#include "base/program_exit.h"
#include "fuzz_input.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"

using namespace talvek;

namespace {

using Address = std::array<uint16_t, 4>;

struct ModelArea {
  AreaStat stat;
  bool unknown = false;
};

// What reading the history must give, entry by entry, without cursors or remembered lists.
struct Model {
  bool complete = true;
  std::map<std::string, ModelArea> areas;
  std::map<Address, SystemStat> systems;
  std::map<std::pair<Address, std::string>, Flow> links;
};

Address AddressAt(const uint8_t* bytes) {
  return {DecodeFixed16(bytes), DecodeFixed16(bytes + 2), DecodeFixed16(bytes + 4),
          DecodeFixed16(bytes + 6)};
}

Model Count(const std::string& history, int64_t count, DayNumber start, DayNumber stop,
            const std::vector<std::string>& known) {
  Model model;
  for (const std::string& name : known) model.areas[name].stat.Name = name;
  const auto* bytes = reinterpret_cast<const uint8_t*>(history.data());
  size_t pos = 0;
  for (int64_t i = 0; i < count; ++i) {
    if (pos > history.size() || history.size() - pos < kEntrySize) {
      model.complete = false;
      break;
    }
    const uint8_t* e = bytes + pos;
    const size_t length = std::min<size_t>(e[kEntryAreaNameOffset], kMaxNameLength);
    const std::string name(reinterpret_cast<const char*>(e + kEntryAreaNameOffset + 1), length);
    const DayNumber day = PackedDateToDayNumber(DecodeFixed32(e + kEntryDateTimeOffset));
    const Traffic file = Traffic::OfFile(DecodeFixed32(e + kEntrySizeOffset));
    const uint16_t n = DecodeFixed16(e + kEntryDestCountOffset);
    const bool in_interval = start <= day && day <= stop;
    pos += kEntrySize;
    if (in_interval && history.size() - pos < size_t{n} * kAddressSize) {
      model.complete = false;
      break;
    }
    auto area = model.areas.find(name);
    if (!in_interval) {
      // Outside the interval an entry only moves the dates of an area that is known by now.
      if (area != model.areas.end()) area->second.stat.NoteImport(day);
      pos += size_t{n} * kAddressSize;
      continue;
    }
    if (area == model.areas.end()) {
      area = model.areas.emplace(name, ModelArea{AreaStat(name), true}).first;
    }
    area->second.stat.NoteImport(day);
    area->second.stat.traffic.imports += file;
    area->second.stat.traffic.exports += file.Times(n);
    model.systems[AddressAt(e + kEntryOriginOffset)].traffic.imports += file;
    model.links[{AddressAt(e + kEntryOriginOffset), name}].imports += file;
    for (uint16_t d = 0; d < n; ++d) {
      model.systems[AddressAt(bytes + pos)].traffic.exports += file;
      model.links[{AddressAt(bytes + pos), name}].exports += file;
      pos += kAddressSize;
    }
  }
  return model;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  // The low half of the first word is the index's size (all that counts of it, kept cheap to
  // hold); the high half chooses how the stream reads.
  const uint32_t index_word = input.Word32();
  const DayNumber start = static_cast<DayNumber>(input.Word32() % 200000);
  const DayNumber stop = static_cast<DayNumber>(input.Word32() % 200000);
  const uint32_t shape = index_word >> 16;
  MemoryFileSystem fs;
  fs.mappable = (shape & 1) != 0;
  const size_t buffer_size =
      (shape & 2) != 0 ? 1 + (shape >> 2) % 256 : DataStream::kDefaultBufferSize;
  fs.files["/d/statfile.idx"] = std::string(index_word & 0xFFFF, '\0');
  const std::string history = input.Rest();
  fs.files["/d/STATFILE.FIX"] = history;
  const std::vector<std::string> known = {"A", "FILES", "NEWFILES"};
  const Model model = Count(history, static_cast<int64_t>(index_word & 0xFFFF) / kIndexEntrySize,
                            start, stop, known);

  StringConsole console;
  AreaTable areas(4, 8);
  for (const std::string& name : known) areas.Append(std::make_unique<AreaStat>(name));
  SystemTable systems;
  const bool with_links = (shape & 0x8000) != 0;
  LinkTable links;
  try {
    DataStream stream(fs, console, "/d/STATFILE.FIX", buffer_size);
    TableCounter tables(areas, systems, console);
    const int64_t count = static_cast<int64_t>(index_word & 0xFFFF) / kIndexEntrySize;
    if (with_links) {
      ReadHistory(stream, count, {start, stop}, console, tables, links);
    } else {
      ReadHistory(stream, count, {start, stop}, console, tables);
    }
  } catch (const ProgramExit& exit) {
    Check(exit.code == kExitIoError && !model.complete);
    Check(console.text().find(StreamErrorLine(kStreamReadError, 0)) != std::string::npos);
    return 0;
  }
  Check(model.complete);

  Check(areas.Count() == model.areas.size());
  size_t unknown = 0;
  for (size_t i = 0; i < areas.Count(); ++i) {
    const AreaStat& got = areas.At(i);
    if (i > 0) Check(areas.At(i - 1).Name < got.Name);
    const auto it = model.areas.find(got.Name);
    Check(it != model.areas.end());
    const AreaStat& want = it->second.stat;
    Check(got.Unknown == it->second.unknown);
    Check(got.traffic == want.traffic);
    Check(got.FirstImport == want.FirstImport && got.LastImport == want.LastImport);
    if (got.Unknown) {
      ++unknown;
      Check(console.text().find("Found unknown fileecho: " + got.Name) != std::string::npos);
    }
  }
  // Each unknown area is announced once; a name of 12 characters cannot hold the prefix.
  Check(Occurrences(console.text(), "Found unknown fileecho: ") == unknown);

  Check(systems.Count() == model.systems.size());
  for (size_t i = 0; i < systems.Count(); ++i) {
    const SystemStat& got = systems.At(i);
    if (i > 0) {
      const SystemStat& before = systems.At(i - 1);
      Check(std::tie(before.Zone, before.Net, before.Node, before.Point) <
            std::tie(got.Zone, got.Net, got.Node, got.Point));
    }
    const auto it = model.systems.find({got.Zone, got.Net, got.Node, got.Point});
    Check(it != model.systems.end());
    const SystemStat& want = it->second;
    Check(got.traffic == want.traffic);
  }

  if (!with_links) return 0;
  // Each side of each pair once, and every pair of the count.
  std::map<std::pair<Address, std::string>, Flow> read;
  std::vector<const SystemStat*> by_serial(systems.Count());
  for (size_t i = 0; i < systems.Count(); ++i) by_serial.at(systems.At(i).serial) = &systems.At(i);
  for (const bool exports : {false, true}) {
    const PairTraffic& side = exports ? links.Exports() : links.Imports();
    for (size_t k = 0; k < side.Count(); ++k) {
      const PairTraffic::Record& r = side.At(k);
      const SystemStat& system = *by_serial.at(r.system);
      const Address address = {system.Zone, system.Net, system.Node, system.Point};
      Flow& flow = read[{address, links.Area(r.area).Name}];
      Traffic& traffic = exports ? flow.exports : flow.imports;
      Check(traffic.count == 0);
      traffic = r.traffic;
    }
  }
  Check(read == model.links);
  return 0;
}

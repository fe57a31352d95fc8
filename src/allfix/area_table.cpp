#include "allfix/area_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/program_exit.h"
#include "base/target_traits.h"

namespace talvek {
namespace {

// Only a hint: a huge (or sparse) file must not reserve memory before a record is read.
constexpr int64_t kMaxInitialCapacity = 1 << 16;

// The record size whose multiple the file is: each format-431 size in the target's order, then
// 430. An empty file is format 431. 0 when none fits.
int32_t DetectRecordSize(int64_t remaining, bool& is431) {
  for (int32_t size : Traits().area431_sizes) {
    if (remaining % size == 0) {
      is431 = true;
      return size;
    }
  }
  is431 = false;
  return remaining % kArea430RecordSize == 0 ? kArea430RecordSize : 0;
}

// "5000 bytes, not a multiple of 2535, 2539 or 2464": the record sizes the file could have had.
std::string SizeFitsNoRecord(int64_t size) {
  std::string sizes;
  const auto sizes431 = Traits().area431_sizes;
  for (size_t i = 0; i < sizes431.size(); ++i) {
    sizes += std::to_string(sizes431[i]) + (i + 1 < sizes431.size() ? ", " : " or ");
  }
  return std::to_string(size) + (size == 1 ? " byte" : " bytes") + ", not a multiple of " + sizes +
         std::to_string(kArea430RecordSize);
}

}  // namespace

void ShowAreaProgress(Console& console, int64_t i, int64_t count) {
  if (console.ShowsProgress()) {
    console.Progress("Read areas list " + std::to_string(i * 100 / count) + "%");
  }
}

std::unique_ptr<AreaTable> AreaTable::Load(DataStream& stream, Console& console) {
  const int64_t remaining = stream.Size() - stream.Position();
  bool is431 = false;
  const int32_t record_size = DetectRecordSize(remaining, is431);
  if (record_size == 0) {
    Fatal(console, "Unknown version file FAREAS.FIX.", {stream.Name(), SizeFitsNoRecord(remaining)},
          kExitUnknownFormat);
  }
  const int64_t count = remaining / record_size;

  auto table = std::make_unique<AreaTable>(
      static_cast<size_t>(std::min(count, kMaxInitialCapacity)), kGrowthStep);
  for (int64_t i = 0; i < count; ++i) {
    std::unique_ptr<AreaStat> area;
    if (is431) {
      area = std::make_unique<AreaStat431>(stream, record_size);
    } else {
      area = std::make_unique<AreaStat430>(stream);
    }
    // The first record of a name wins; nameless records are dropped.
    if (!area->Name.empty() && table->Find(ShortName(area->Name)) == nullptr) {
      table->Append(std::move(area));
    }
    if (i % 16 == 0) ShowAreaProgress(console, i, count);
  }
  console.StatusLine("Read areas list Complete.");
  return table;
}

int AreaTable::Compare(const AreaStat& a, const AreaStat& b) const {
  const int c = a.Name.compare(b.Name);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void AreaTable::Sort(std::vector<std::unique_ptr<AreaStat>>& items) const {
  // A name as two numbers, its bytes first and its length last: the order of Compare
  // (unsigned bytes, a prefix first). Every name was cut to its 12 characters when it was read.
  constexpr size_t kKeyBytes = 15;
  static_assert(kMaxNameLength <= kKeyBytes);
  std::vector<std::pair<std::pair<uint64_t, uint64_t>, AreaStat*>> keyed;
  keyed.reserve(items.size());
  for (const auto& item : items) {
    const std::string& name = item->Name;
    unsigned char bytes[kKeyBytes + 1] = {};
    std::memcpy(bytes, name.data(), name.size());
    bytes[kKeyBytes] = static_cast<unsigned char>(name.size());
    uint64_t high = 0;
    uint64_t low = 0;
    for (size_t k = 0; k < 8; ++k) {
      high = high << 8 | bytes[k];
      low = low << 8 | bytes[8 + k];
    }
    keyed.push_back({{high, low}, item.get()});
  }
  SortByKey(items, keyed);
}

void AreaTable::Inserted(AreaStat& item) {
  index_.Add(ShortName(item.Name), &item);
}

void AreaTable::AddTraffic(const TrafficRecord& record, Console& console) {
  AreaStat* area = Find(record.AreaName);
  if (area == nullptr) {
    HasUnknown = true;
    auto unknown = std::make_unique<AreaStat>(record.AreaName.str());
    unknown->Unknown = true;
    area = &Append(std::move(unknown));
    console.WarningLine("Found unknown fileecho: " + console.DataName(record.AreaName.str()));
  }
  area->AddImport(1, record.Size, record.Bytes, record.Day);
  area->AddExport(record.DestCount, int64_t{record.DestCount} * record.Size,
                  int64_t{record.DestCount} * record.Bytes);
}

}  // namespace talvek

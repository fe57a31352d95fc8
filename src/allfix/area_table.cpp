#include "allfix/area_table.h"

#include <algorithm>
#include <string>

#include "allfix/area_list_format.h"
#include "allfix/file_layout.h"
#include "base/program_exit.h"
#include "base/target_traits.h"

namespace talvek {
namespace {

// Only a hint: a huge (or sparse) file must not reserve memory before a record is read.
constexpr int64_t kMaxInitialCapacity = 1 << 16;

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
  const AreaListFormat format = DetectAreaListFormat(remaining);
  if (format.record_size == 0) {
    Fatal(console, "Unknown version file FAREAS.FIX.", {stream.Name(), SizeFitsNoRecord(remaining)},
          kExitUnknownFormat);
  }
  const int64_t count = remaining / format.record_size;

  auto table = std::make_unique<AreaTable>(
      static_cast<size_t>(std::min(count, kMaxInitialCapacity)), kGrowthStep);
  for (int64_t i = 0; i < count; ++i) {
    std::string name = DecodeAreaName(stream.View(static_cast<size_t>(format.record_size)));
    // The first record of a name wins; nameless records are dropped.
    if (!name.empty() && table->Find(ShortName(name)) == nullptr) {
      table->Append(std::make_unique<AreaStat>(std::move(name)));
    }
    if (i % 16 == 0) ShowAreaProgress(console, i, count);
  }
  console.StatusLine("Read areas list Complete.");
  return table;
}

AreaStat& AreaTable::AddUnknown(const ShortName& name, Console& console) {
  HasUnknown = true;
  auto unknown = std::make_unique<AreaStat>(name.str());
  unknown->Unknown = true;
  AreaStat& area = Append(std::move(unknown));
  console.WarningLine("Found unknown fileecho: " + console.DataName(name.str()));
  return area;
}

}  // namespace talvek

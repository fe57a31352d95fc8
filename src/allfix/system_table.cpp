#include "allfix/system_table.h"

#include <memory>

namespace talvek {
namespace {

int CompareWord(uint16_t a, uint16_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int SystemTable::Compare(const SystemStat& a, const SystemStat& b) const {
  if (int c = CompareWord(a.Zone, b.Zone)) return c;
  if (int c = CompareWord(a.Net, b.Net)) return c;
  if (int c = CompareWord(a.Node, b.Node)) return c;
  return CompareWord(a.Point, b.Point);
}

void SystemTable::Inserted(SystemStat& item) {
  index_.Add(AddressKey(item), &item);
}

SystemStat& SystemTable::AddNew(const NodeAddress& address, int64_t import_count,
                                int64_t import_size, int64_t export_count, int64_t export_size) {
  auto entry = std::make_unique<SystemStat>(address);
  entry->ImportCount = import_count;
  entry->ImportSize = import_size;
  entry->ExportCount = export_count;
  entry->ExportSize = export_size;
  return Append(std::move(entry));
}

}  // namespace talvek

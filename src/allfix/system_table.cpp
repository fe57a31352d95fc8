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

void SystemTable::AddOrMerge(const SystemStat& item) {
  if (SystemStat* entry = Find(item)) {
    entry->AddImport(item.ImportCount, item.ImportSize);
    entry->AddExport(item.ExportCount, item.ExportSize);
    return;
  }
  Append(std::make_unique<SystemStat>(item));
}

}  // namespace talvek

#include "allfix/system_table.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

void SystemTable::Sort(std::vector<std::unique_ptr<SystemStat>>& items) const {
  // By the address as one number, zone first: the order of Compare, without reading two
  // entries for every comparison.
  std::vector<std::pair<uint64_t, SystemStat*>> keyed;
  keyed.reserve(items.size());
  for (const auto& item : items) {
    keyed.emplace_back(uint64_t{item->Zone} << 48 | uint64_t{item->Net} << 32 |
                           uint64_t{item->Node} << 16 | item->Point,
                       item.get());
  }
  SortByKey(items, keyed);
}

void SystemTable::Inserted(SystemStat& item) {
  index_.Add(AddressKey(item), &item);
}

SystemStat& SystemTable::AddNew(const NodeAddress& address) {
  return Append(std::make_unique<SystemStat>(address));
}

}  // namespace talvek

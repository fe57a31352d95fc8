// Reads the transfer history and counts each entry of the interval per area and per system.
#ifndef TALVEK_ALLFIX_HISTORY_READER_H_
#define TALVEK_ALLFIX_HISTORY_READER_H_

#include <cstdint>

#include "allfix/area_table.h"
#include "allfix/history_scan.h"
#include "allfix/link_table.h"
#include "allfix/system_table.h"
#include "base/console.h"
#include "base/data_stream.h"

namespace talvek {

// The accumulator of the report's tables (see history_scan.h). A new table is one member more,
// counted in the calls that concern it.
class TableCounter {
 public:
  using Area = AreaStat;
  using Destination = SystemStat;

  // links: null when the report shows no links.
  TableCounter(AreaTable& areas, SystemTable& systems, Console& console,
               LinkTable* links = nullptr)
      : areas_(&areas), systems_(&systems), console_(&console), links_(links) {}

  Area* FindArea(const ShortName& name) { return areas_->Find(name); }
  // Announced as it is added.
  Area* AddArea(const ShortName& name) { return &areas_->AddUnknown(name, *console_); }
  void Import(Area& area, uint64_t origin, const Traffic& file) {
    SystemStat& from = systems_->Entry(origin);
    from.traffic.imports += file;
    if (links_ != nullptr) links_->Import(from, area, file);
  }
  Destination* FindDestination(uint64_t address) { return &systems_->Entry(address); }
  void Export(Destination& to, Area& area, const Traffic& files) {
    to.traffic.exports += files;
    if (links_ != nullptr) links_->Export(to, area, files);
  }
  void Finish(Area& area, DayNumber first, DayNumber last, const Flow& flow) {
    // An area's dates are a minimum and a maximum: the extremes move them as all would.
    if (first <= last) {
      area.NoteImport(first);
      area.NoteImport(last);
    }
    area.traffic += flow;
  }

 private:
  AreaTable* areas_;
  SystemTable* systems_;
  Console* console_;
  LinkTable* links_;
};

// The count entries of the stream that lie in the interval, into the tables.
void ReadHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                 const TableCounter& tables);

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HISTORY_READER_H_

// Reads the transfer history and counts each entry of the interval per area and per system.
#ifndef TALVEK_ALLFIX_HISTORY_READER_H_
#define TALVEK_ALLFIX_HISTORY_READER_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
  using Systems = SystemTable::Finder;

  TableCounter(AreaTable& areas, SystemTable& systems, Console& console)
      : areas_(&areas), systems_(&systems), console_(&console) {}

  Area* FindArea(const ShortName& name) { return areas_->Find(name); }
  // Announced as it is added.
  Area* AddArea(const ShortName& name) { return &areas_->AddUnknown(name, *console_); }
  Systems FindSystems() { return Systems(*systems_); }
  void Import(Area&, Destination& from, const Traffic& file) { from.traffic.imports += file; }
  void Export(Destination& to, Area&, const Traffic& files) { to.traffic.exports += files; }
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
};

// The tables' accumulator and the links table beside it: each system's traffic per file echo.
class LinkCounter {
 public:
  struct Area {
    AreaStat* stat = nullptr;
    LinkAreaId id = 0;  // the links table's
  };
  using Destination = SystemStat;
  using Systems = TableCounter::Systems;

  LinkCounter(const TableCounter& tables, LinkTable& links) : tables_(tables), links_(&links) {}

  Area* FindArea(const ShortName& name) { return AreaOf(tables_.FindArea(name)); }
  Area* AddArea(const ShortName& name) { return AreaOf(tables_.AddArea(name)); }
  Systems FindSystems() { return tables_.FindSystems(); }
  void Import(Area& area, Destination& from, const Traffic& file) {
    tables_.Import(*area.stat, from, file);
    links_->Import(from, area.id, file);
  }
  void Export(Destination& to, Area& area, const Traffic& files) {
    tables_.Export(to, *area.stat, files);
    links_->Export(to, area.id, files);
  }
  void Finish(Area& area, DayNumber first, DayNumber last, const Flow& flow) {
    tables_.Finish(*area.stat, first, last, flow);
  }

 private:
  static constexpr size_t kAreaBlock = 64;

  // The same entry for every cursor of the echo; null stays null.
  [[gnu::noinline]] Area* AreaOf(AreaStat* stat) {
    if (stat == nullptr) return nullptr;
    Area*& area = areas_[stat];
    if (area == nullptr) {
      if (area_count_ % kAreaBlock == 0)
        area_blocks_.push_back(std::make_unique<Area[]>(kAreaBlock));
      area = &area_blocks_.back()[area_count_++ % kAreaBlock];
      area->stat = stat;
      area->id = links_->AddArea(*stat);
    }
    return area;
  }

  TableCounter tables_;
  LinkTable* links_;
  std::unordered_map<AreaStat*, Area*> areas_;
  std::vector<std::unique_ptr<Area[]>> area_blocks_;
  size_t area_count_ = 0;
};

// The count entries of the stream that lie in the interval, into the tables.
void ReadHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                 const TableCounter& tables);
// And each system's traffic per file echo into links.
void ReadHistory(DataStream& stream, int64_t count, DayInterval interval, Console& console,
                 const TableCounter& tables, LinkTable& links);

}  // namespace talvek

#endif  // TALVEK_ALLFIX_HISTORY_READER_H_

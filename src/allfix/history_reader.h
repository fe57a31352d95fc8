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
// A hub's echo takes most of its files from the same few links, so an echo keeps the imports
// of the systems that sent it most, there beside their entries, and hands them to the links
// table at the end: an entry from one of them touches the echo's first cache line and no pair
// of the table.
class LinkCounter {
 public:
  struct alignas(64) Area {
    static constexpr size_t kKept = 3;
    static constexpr uint32_t kNone = UINT32_MAX;  // no system kept there
    // A kept system's files not handed to the links table yet, in fields that fit with the
    // systems' serials in the first cache line, which is all that an entry from one touches.
    struct Pending {
      uint64_t bytes = 0;
      uint32_t kilobytes = 0;
      uint32_t count = 0;
    };
    static constexpr uint32_t kMostPending = 1023;
    uint32_t origins[kKept] = {kNone, kNone, kNone};  // the systems' serials
    Pending pending[kKept];
    // Read when a kept system changes, and at the end.
    alignas(64) AreaStat* stat = nullptr;
    LinkAreaId id = 0;                      // the links table's
    Traffic* pairs[kKept] = {};             // where each system's pending imports go
    const SystemStat* candidate = nullptr;  // the last system that it did not keep
  };
  using Destination = SystemStat;
  using Systems = TableCounter::Systems;

  LinkCounter(const TableCounter& tables, LinkTable& links) : tables_(tables), links_(&links) {}

  Area* FindArea(const ShortName& name) { return AreaOf(tables_.FindArea(name)); }
  Area* AddArea(const ShortName& name) { return AreaOf(tables_.AddArea(name)); }
  Systems FindSystems() { return tables_.FindSystems(); }
  void Import(Area& area, Destination& from, const Traffic& file) {
    tables_.Import(*area.stat, from, file);
    for (size_t i = 0; i < Area::kKept; ++i) {
      if (area.origins[i] == from.serial) {
        Pend(area, i, file);
        return;
      }
    }
    ImportOther(area, from, file);
  }
  void Export(Destination& to, Area& area, const Traffic& files) {
    tables_.Export(to, *area.stat, files);
    links_->Export(to, area.id, files);
  }
  void Finish(Area& area, DayNumber first, DayNumber last, const Flow& flow) {
    for (size_t i = 0; i < Area::kKept; ++i) Flush(area, i);
    tables_.Finish(*area.stat, first, last, flow);
  }

 private:
  static constexpr size_t kAreaBlock = 64;

  // A file to the kept system's pending ones, which are handed over at kMostPending: their
  // kilobytes then fit their field, since a file has less than 2^22.
  static void Pend(Area& area, size_t i, const Traffic& file) {
    Area::Pending& p = area.pending[i];
    p.bytes += static_cast<uint64_t>(file.bytes);
    p.kilobytes += static_cast<uint32_t>(file.kilobytes);
    if (++p.count == Area::kMostPending) [[unlikely]]
      Flush(area, i);
  }

  static void Flush(Area& area, size_t i) {
    if (area.origins[i] == Area::kNone) return;
    const Area::Pending& p = area.pending[i];
    *area.pairs[i] += {p.count, p.kilobytes, static_cast<int64_t>(p.bytes)};
    area.pending[i] = {};
  }

  // A system that the echo does not keep takes an empty place; or, once it sends two files in
  // a row of those of the systems not kept, the place of the kept one with the fewest files
  // pending: a link that sends one file now and then does not stay. Until then
  // its files wait in the links table.
  [[gnu::noinline]] void ImportOther(Area& area, const SystemStat& from, const Traffic& file) {
    size_t place = 0;
    for (size_t i = 1; i < Area::kKept; ++i) {
      if (area.pending[i].count < area.pending[place].count) place = i;
    }
    if (area.origins[place] != Area::kNone && area.candidate != &from) {
      area.candidate = &from;
      links_->ImportLater(from, area.id, file);
      return;
    }
    area.candidate = nullptr;
    Flush(area, place);
    area.origins[place] = from.serial;
    area.pairs[place] = &links_->Import(from, area.id, {});
    Pend(area, place, file);
  }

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

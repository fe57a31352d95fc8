#include "allfix/history_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>

#include "allfix_writer.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "testing/day.h"
#include "testing/exit_code.h"
#include "testing/history_entry.h"
#include "testing/memory_file_system.h"
#include "testing/string_console.h"
#include "testing/temp_dir.h"

namespace talvek {

// The figures as a failed comparison shows them.
void PrintTo(const Flow& flow, std::ostream* out) {
  for (const Traffic* t : {&flow.imports, &flow.exports}) {
    *out << (t == &flow.imports ? "imports " : " exports ") << t->count << " files, "
         << t->kilobytes << "k, " << t->bytes << " bytes";
  }
}

namespace {

namespace aw = allfix_writer;

class HistoryReaderTest : public ::testing::Test {
 protected:
  // Reads the entries into tables whose known areas are given; false when the program ended.
  bool Read(const std::vector<aw::HistoryEntry>& entries, DayNumber start, DayNumber stop,
            std::vector<std::string> known = {"KNOWN"}) {
    if (!fs_.files.count("/d/statfile.idx"))
      fs_.files["/d/statfile.idx"] = aw::EncodeIndex(entries);
    std::string history = aw::EncodeHistory(entries) + trailing_;
    fs_.files["/d/STATFILE.FIX"] = history.substr(0, history.size() - cut_);
    areas_ = std::make_unique<AreaTable>(8, 8);
    for (const std::string& name : known) areas_->Append(std::make_unique<AreaStat>(name));
    systems_ = std::make_unique<SystemTable>();
    exit_code_ = ExitCodeOf([&] {
      DataStream stream(fs_, console_, "/d/STATFILE.FIX", buffer_size_, window_size_);
      TableCounter tables(*areas_, *systems_, console_);
      if (links_) {
        ReadHistory(stream, HistoryCount(), {start, stop}, console_, tables, *links_);
      } else {
        ReadHistory(stream, HistoryCount(), {start, stop}, console_, tables);
      }
      end_position_ = stream.Position();
    });
    return exit_code_ == -1;
  }

  // The traffic of a system in an echo, read with the links: imports, then exports.
  Flow Pair(const char* system, const std::string& area) {
    Flow flow;
    for (const bool exported : {false, true}) {
      const PairTraffic& side = exported ? links_->Exports() : links_->Imports();
      for (size_t k = 0; k < side.Count(); ++k) {
        const PairTraffic::Record& r = side.At(k);
        if (r.system == System(system)->serial && links_->Area(r.area).Name == area) {
          (exported ? flow.exports : flow.imports) += r.traffic;
        }
      }
    }
    return flow;
  }

  const SystemStat* System(const char* text) {
    const aw::Address a = A(text);
    return systems_->Find(NodeAddress(a.zone, a.net, a.node, a.point));
  }

  void ExpectTables(const std::map<std::string, SystemStat>& systems,
                    const std::map<std::string, AreaStat>& expected_areas);

  const AreaStat* Area(const std::string& name) { return areas_->Find(ShortName(name)); }

  std::unique_ptr<LinkTable> links_;  // read with the links when set
  MemoryFileSystem fs_;
  StringConsole console_;
  // The entries that STATFILE.IDX announces, as the application takes them.
  int64_t HistoryCount() {
    DataStream index(fs_, console_, search_path_ + std::string(kHistoryIndexFile.opened_as));
    return index.Size() / kIndexEntrySize;
  }

  std::string search_path_ = "/d/";
  std::string trailing_;
  size_t buffer_size_ = DataStream::kDefaultBufferSize;
  size_t window_size_ = DataStream::kDefaultWindowSize;
  size_t cut_ = 0;  // bytes left off the end of the history
  std::unique_ptr<AreaTable> areas_;
  std::unique_ptr<SystemTable> systems_;
  int64_t end_position_ = 0;
  int exit_code_ = 0;
};

TEST_F(HistoryReaderTest, CountsBothEndsOfTheIntervalInAnyOrder) {
  const std::vector<aw::HistoryEntry> entries = {
      Entry("KNOWN", {31, 10, 1994}, 1024, "1:1/1"),  // stop day
      Entry("KNOWN", {1, 11, 1994}, 1024, "1:1/1"),   // after
      Entry("KNOWN", {14, 10, 1994}, 1024, "1:1/1"),  // start day
      Entry("KNOWN", {13, 10, 1994}, 1024, "1:1/1"),  // before
      Entry("KNOWN", {20, 10, 1994}, 1024, "1:1/1"),
  };
  ASSERT_TRUE(Read(entries, D(14, 10, 1994), D(31, 10, 1994)));
  const AreaStat* area = Area("KNOWN");
  EXPECT_EQ(area->traffic.imports.count, 3);
  EXPECT_EQ(area->FirstImport, D(13, 10, 1994));
  EXPECT_EQ(area->LastImport, D(1, 11, 1994));
  EXPECT_EQ(System("1:1/1")->traffic.imports.count, 3);

  std::vector<aw::HistoryEntry> reversed(entries.rbegin(), entries.rend());
  fs_.files.erase("/d/statfile.idx");
  ASSERT_TRUE(Read(reversed, D(14, 10, 1994), D(31, 10, 1994)));
  EXPECT_EQ(Area("KNOWN")->traffic.imports.count, 3);
  EXPECT_EQ(Area("KNOWN")->FirstImport, D(13, 10, 1994));
  EXPECT_EQ(Area("KNOWN")->LastImport, D(1, 11, 1994));
}

TEST_F(HistoryReaderTest, EverySystemAndAreaGetsItsOwnTraffic) {
  // Areas whose files go now to one list, now to another, shared lists, a list that names a
  // system twice and lists too long to be remembered; each counter is checked against a
  // plain count of the same entries.
  const std::vector<std::vector<const char*>> lists = {
      {"1:1/10", "1:1/11", "1:1/12"},
      {"1:1/10", "1:1/13"},
      {"1:1/12", "1:1/12"},
      {},
      {"2:2/1", "2:2/2", "2:2/3", "2:2/4", "2:2/5", "2:2/6", "2:2/7", "2:2/8"},
      {"2:2/1", "2:2/2", "2:2/3", "2:2/4", "2:2/5", "2:2/6", "2:2/7", "2:2/8", "2:2/9"},
      {"1:1/10", "1:1/11", "1:1/14"},  // the first list but for its last destination
      {"1:1/14"},
      {"1:1/15"},
  };
  const char* areas[] = {"A", "B", "C", "D"};
  const char* origins[] = {"1:1/1", "1:1/10", "2:2/9"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  std::vector<aw::HistoryEntry> entries;
  for (int i = 0; i < 10000; ++i) {
    const char* area = areas[next(4)];
    // Each area but D mostly keeps one list, as a hub's do; D's changes all the time.
    const bool changing = area[0] == 'D' || next(4) == 0;
    const size_t list = changing ? next(lists.size()) : (area[0] - 'A') % lists.size();
    entries.push_back(Entry(area,
                            {static_cast<int>(1 + next(28)), static_cast<int>(1 + next(12)),
                             static_cast<int>(1994 + next(3))},
                            next(5000000), origins[next(3)], lists[list]));
  }
  const DayNumber start = D(1, 1, 1995);
  const DayNumber stop = D(31, 12, 1995);
  std::map<std::string, SystemStat> systems;
  std::map<std::string, AreaStat> expected_areas;
  for (const aw::HistoryEntry& e : entries) {
    const DayNumber day = PackedDateToDayNumber(e.date_time);
    AreaStat& area = expected_areas[e.area];
    const Traffic file = Traffic::OfFile(e.size_bytes);
    area.NoteImport(day);
    if (day < start || day > stop) continue;
    area.traffic.imports += file;
    area.traffic.exports += file.Times(static_cast<int64_t>(e.destinations.size()));
    auto key = [](const aw::Address& a) {
      return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
    };
    systems[key(e.origin)].traffic.imports += file;
    for (const aw::Address& d : e.destinations) systems[key(d)].traffic.exports += file;
  }
  // Entries that cross the end of the stream's buffer too, at every offset; and a buffer
  // larger than the largest entry (a history of about 700 KB), where the entries far from its
  // end are framed without a test of their size.
  for (size_t buffer_size :
       {size_t{64}, size_t{97}, size_t{1000}, DataStream::kDefaultBufferSize, size_t{600000}}) {
    SCOPED_TRACE(buffer_size);
    buffer_size_ = buffer_size;
    ASSERT_TRUE(Read(entries, start, stop, {"A", "B", "C", "D"}));
    ExpectTables(systems, expected_areas);
  }
}

TEST_F(HistoryReaderTest, AListIsTheSameOnlyIfEveryDestinationIs) {
  // The entries of one area, in order; the files that each system must have been sent.
  const struct {
    std::vector<std::vector<const char*>> lists;
    std::map<std::string, int64_t> exports;
  } cases[] = {
      {{{"1:1/10", "1:1/11"}, {"1:1/10", "1:1/12"}}, {{"1:1/10", 2}, {"1:1/11", 1}, {"1:1/12", 1}}},
      {{{"1:1/10", "1:1/11"}, {"1:1/12", "1:1/11"}}, {{"1:1/10", 1}, {"1:1/11", 2}, {"1:1/12", 1}}},
      {{{"1:1/10"}, {"1:1/11"}, {"1:1/11"}, {"1:1/10"}}, {{"1:1/10", 2}, {"1:1/11", 2}}},
      {{{"1:1/10", "1:1/11", "1:1/12"}, {"1:1/10", "1:1/11", "1:1/13"}, {"1:1/10", "1:1/11"}},
       {{"1:1/10", 3}, {"1:1/11", 3}, {"1:1/12", 1}, {"1:1/13", 1}}},
  };
  for (const auto& c : cases) {
    std::vector<aw::HistoryEntry> entries;
    for (const auto& list : c.lists) {
      entries.push_back(Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1", list));
    }
    fs_.files.erase("/d/statfile.idx");
    ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
    const std::string trace = ::testing::PrintToString(c.lists);
    EXPECT_EQ(systems_->Count(), c.exports.size() + 1) << trace;
    for (const auto& [address, files] : c.exports) {
      ASSERT_NE(System(address.c_str()), nullptr) << trace << " " << address;
      EXPECT_EQ(System(address.c_str())->traffic.exports.count, files) << trace << " " << address;
      EXPECT_EQ(System(address.c_str())->traffic.exports.kilobytes, files)
          << trace << " " << address;
    }
  }
}

TEST_F(HistoryReaderTest, AListComparedAtOnceDiffersInAnyOfItsPlaces) {
  // Far from the end of the bytes, an entry's list is compared with the remembered one in one
  // go, the places past its size masked out. An area for each size of list and each place in
  // it: every fourth entry has the list but for that place, which must not count as the list.
  // Entries after them, outside the interval, keep them far from the end.
  std::vector<aw::HistoryEntry> entries;
  std::vector<std::string> known;
  std::map<std::string, int64_t> exports;  // the files that each system must have been sent
  for (int n = 1; n <= 8; ++n) {
    for (int place = 0; place < n; ++place) {
      const std::string area = "L" + std::to_string(n) + std::to_string(place);
      known.push_back(area);
      std::vector<std::string> list;
      for (int d = 1; d <= n; ++d) list.push_back("1:" + area.substr(1) + "/" + std::to_string(d));
      std::vector<std::string> other = list;
      other[place][0] = '2';
      for (int i = 0; i < 12; ++i) {
        std::vector<const char*> to;
        for (const std::string& a : i % 4 == 3 ? other : list) {
          to.push_back(a.c_str());
          ++exports[a];
        }
        entries.push_back(Entry(area, {1, 6, 1995}, 1024, "1:1/1", to));
      }
    }
  }
  const std::vector<const char*> far(1000, "3:3/3");
  for (int i = 0; i < 70; ++i) entries.push_back(Entry("FAR", {1, 1, 1990}, 1024, "1:1/1", far));
  known.push_back("FAR");
  for (const bool mapped : {false, true}) {
    for (const bool with_links : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mapped " << mapped << ", links " << with_links);
      fs_.mappable = mapped;
      buffer_size_ = 600000;  // past the largest entry, when read through the buffer
      links_ = with_links ? std::make_unique<LinkTable>() : nullptr;
      ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995), known));
      EXPECT_EQ(systems_->Count(), exports.size() + 1);  // and the origin
      for (const auto& [address, files] : exports) {
        ASSERT_NE(System(address.c_str()), nullptr) << address;
        EXPECT_EQ(System(address.c_str())->traffic.exports.count, files) << address;
      }
    }
  }
}

TEST_F(HistoryReaderTest, AnEntryOutsideTheIntervalIsNotReadPastItsFixedPart) {
  // The last entry's destinations are missing from the file; they are passed over unread.
  const std::vector<aw::HistoryEntry> entries = {
      Entry("KNOWN", {1, 6, 1995}, 1024, "2:2/1", {"2:2/2"}),
      Entry("KNOWN", {1, 1, 1990}, 1024, "2:2/1", {"2:2/3", "2:2/4", "2:2/5"}),
  };
  cut_ = 20;
  for (size_t buffer_size : {size_t{60}, DataStream::kDefaultBufferSize}) {
    buffer_size_ = buffer_size;
    ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995))) << buffer_size;
    EXPECT_EQ(Area("KNOWN")->FirstImport, D(1, 1, 1990));
    EXPECT_EQ(System("2:2/2")->traffic.exports.count, 1);
  }
}

TEST_F(HistoryReaderTest, AnEntryAcrossTheEndOfALargeBufferIsReadWhole) {
  // A buffer larger than the largest entry frames the entries far from its end without a test
  // of their size. Entries of 290 destinations bring the end within one run of entries (256
  // between progress lines), and the entry whose destinations run past it must still be read
  // through the stream.
  constexpr size_t kBuffer = 600000;
  constexpr size_t kAt = kBuffer - kEntrySize - kAddressSize;  // its first destination fits
  const std::vector<const char*> big(290, "1:1/2");
  std::vector<aw::HistoryEntry> entries;
  size_t offset = 0;
  while (kAt - offset >= 2 * kEntrySize + big.size() * kAddressSize) {
    entries.push_back(Entry("KNOWN", {1, 1, 1990}, 1024, "1:1/1", big));
    offset += kEntrySize + big.size() * kAddressSize;
  }
  std::vector<const char*> filler(((kAt - offset) - kEntrySize) / kAddressSize, "1:1/2");
  entries.push_back(Entry("KNOWN", {1, 1, 1990}, 1024, "1:1/1", filler));
  const std::vector<const char*> across = {"2:2/1", "2:2/2", "2:2/3", "2:2/4", "2:2/5",
                                           "2:2/6", "2:2/7", "2:2/8", "2:2/9"};
  entries.push_back(Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1", across));
  entries.push_back(Entry("KNOWN", {2, 6, 1995}, 1024, "1:1/1", {"2:2/1"}));
  ASSERT_EQ(
      aw::EncodeHistory(std::vector<aw::HistoryEntry>(entries.begin(), entries.end() - 2)).size(),
      kAt);
  buffer_size_ = kBuffer;
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  for (const char* d : across) {
    ASSERT_NE(System(d), nullptr) << d;
    EXPECT_EQ(System(d)->traffic.exports.count, d == across[0] ? 2 : 1) << d;
  }
  EXPECT_EQ(systems_->Count(), across.size() + 1);  // and the origin
}

TEST_F(HistoryReaderTest, EntriesWhereMovingWindowsEndAreCountedOnceAndWhole) {
  // Windows of twice the largest entry or a little more move on where the largest might no
  // longer fit; entries of up to 65,535 destinations lie across those points and across the
  // windows' ends, inside the interval and outside it. Counted as through the buffer.
  std::vector<aw::HistoryEntry> entries;
  uint32_t seed = 777;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  const char* systems[] = {"1:1/10", "1:1/11", "1:1/12", "2:2/1", "2:2/2"};
  const char* areas[] = {"KNOWN", "OTHER", "UNKNOWN"};
  size_t size = 0;
  for (int i = 0; size < 6 * 1024 * 1024; ++i) {
    const size_t count = i % 97 == 0 ? (i % 3 == 0 ? 0xFFFF : 20000 + next(45000)) : next(10);
    std::vector<const char*> list;
    for (size_t d = 0; d < count; ++d) list.push_back(systems[next(5)]);
    entries.push_back(Entry(areas[next(3)],
                            {1 + static_cast<int>(next(28)), 6, 1994 + static_cast<int>(next(3))},
                            next(100000), systems[next(5)], list));
    size += kEntrySize + count * kAddressSize;
  }
  const auto tables = [&] {
    std::vector<std::string> rows;
    for (size_t i = 0; i < areas_->Count(); ++i) {
      const AreaStat& a = areas_->At(i);
      rows.push_back(a.Name + " " + std::to_string(a.FirstImport) + "-" +
                     std::to_string(a.LastImport) + " " + ::testing::PrintToString(a.traffic));
    }
    for (size_t i = 0; i < systems_->Count(); ++i) {
      rows.push_back(std::to_string(AddressKey(systems_->At(i)).SortKey()) + " " +
                     ::testing::PrintToString(systems_->At(i).traffic));
    }
    return rows;
  };
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995), {"KNOWN", "OTHER"}));
  const std::vector<std::string> buffered = tables();
  fs_.mappable = true;
  window_size_ = 17 * DataStream::kWindowAlignment;
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995), {"KNOWN", "OTHER"}));
  EXPECT_EQ(tables(), buffered);
  EXPECT_EQ(end_position_, static_cast<int64_t>(size));
  EXPECT_GT(fs_.maps, static_cast<int>(size / window_size_) + 1);  // moved on, not read through
}

void HistoryReaderTest::ExpectTables(const std::map<std::string, SystemStat>& systems,
                                     const std::map<std::string, AreaStat>& expected_areas) {
  ASSERT_EQ(systems_->Count(), systems.size());
  for (const auto& [address, want] : systems) {
    const SystemStat* got = System(address.c_str());
    ASSERT_NE(got, nullptr) << address;
    EXPECT_EQ(got->traffic, want.traffic) << address;
  }
  for (const auto& [name, want] : expected_areas) {
    const AreaStat* got = Area(name);
    EXPECT_EQ(got->traffic, want.traffic) << name;
    EXPECT_EQ(got->FirstImport, want.FirstImport) << name;
    EXPECT_EQ(got->LastImport, want.LastImport) << name;
  }
}

TEST_F(HistoryReaderTest, KilobyteRounding) {
  const struct {
    uint32_t bytes;
    int64_t kilobytes;
  } cases[] = {{0, 0}, {511, 0}, {512, 1}, {1024 + 511, 1}, {1024 + 512, 2}, {0xFFFFFFFF, 1 << 22}};
  for (const auto& c : cases) EXPECT_EQ(Traffic::OfFile(c.bytes).kilobytes, c.kilobytes) << c.bytes;
}

TEST_F(HistoryReaderTest, OriginImportsAndDestinationsExport) {
  // The origin is also a destination; another destination is listed twice.
  ASSERT_TRUE(Read({Entry("KNOWN", {1, 5, 1995}, 10 * 1024, "9:100/1",
                          {"9:100/1.5", "9:100/1", "9:100/2", "9:100/2"})},
                   D(1, 1, 1995), D(31, 12, 1995)));
  const SystemStat* origin = System("9:100/1");
  EXPECT_EQ(origin->traffic.imports.count, 1);
  EXPECT_EQ(origin->traffic.imports.kilobytes, 10);
  EXPECT_EQ(origin->traffic.exports.count, 1);
  EXPECT_EQ(origin->traffic.exports.kilobytes, 10);
  EXPECT_EQ(System("9:100/1.5")->traffic.exports.count, 1);
  EXPECT_EQ(System("9:100/1.5")->traffic.imports.count, 0);
  EXPECT_EQ(System("9:100/2")->traffic.exports.count, 2);
  EXPECT_EQ(System("9:100/2")->traffic.exports.kilobytes, 20);
  EXPECT_EQ(Area("KNOWN")->traffic.exports.count, 4);
  EXPECT_EQ(Area("KNOWN")->traffic.exports.kilobytes, 40);
  EXPECT_EQ(Area("KNOWN")->traffic.exports.bytes, 4 * 10 * 1024);
  ASSERT_EQ(systems_->Count(), 3u);
  EXPECT_EQ(systems_->At(0).Point, 0);  // 9:100/1, then its point, then 9:100/2
  EXPECT_EQ(systems_->At(1).Point, 5);
  EXPECT_EQ(systems_->At(2).Node, 2);
}

TEST_F(HistoryReaderTest, DestinationsAreReadOrSkippedExactly) {
  std::vector<const char*> five(5, "2:2/2");
  std::vector<const char*> all(65535, "2:2/3");
  const std::vector<aw::HistoryEntry> entries = {
      Entry("KNOWN", {1, 1, 1990}, 1024, "2:2/1", five),  // skipped: 40 bytes
      Entry("KNOWN", {1, 6, 1995}, 1024, "2:2/1"),        // counted, no destinations
      Entry("KNOWN", {1, 1, 1990}, 1024, "2:2/1", all),   // skipped: 524,280 bytes
      Entry("KNOWN", {2, 6, 1995}, 1024, "2:2/4", all),   // read
      Entry("KNOWN", {3, 6, 1995}, 1024, "2:2/5", {"2:2/6"}),
  };
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(end_position_, static_cast<int64_t>(fs_.files["/d/STATFILE.FIX"].size()));
  EXPECT_EQ(System("2:2/2"), nullptr);
  EXPECT_EQ(System("2:2/1")->traffic.imports.count, 1);
  EXPECT_EQ(System("2:2/3")->traffic.exports.count, 65535);
  EXPECT_EQ(System("2:2/5")->traffic.imports.count, 1);  // the entry after them was found
  EXPECT_EQ(System("2:2/6")->traffic.exports.count, 1);
  EXPECT_EQ(Area("KNOWN")->traffic.exports.count, 65536);
}

TEST_F(HistoryReaderTest, TheIndexSizeSetsTheEntryCount) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  const std::vector<aw::HistoryEntry> entries(3, Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1"));
  fs_.files["/d/statfile.idx"] = std::string(20, '\0');  // 2 entries and a remainder
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(Area("KNOWN")->traffic.imports.count, 2);

  fs_.files["/d/statfile.idx"] = "";
  console_.Clear();
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(console_.text(), "Read history info Complete.\r\n");
  EXPECT_EQ(systems_->Count(), 0u);
}

TEST_F(HistoryReaderTest, UnknownAreasAndInvalidDates) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  aw::HistoryEntry invalid = Entry("KNOWN", {1, 1, 1995}, 1024, "1:1/1", {"1:1/2"});
  invalid.date_time = 0;  // month 0, day 0
  const std::vector<aw::HistoryEntry> entries = {
      Entry("LOST", {1, 1, 1990}, 1024, "1:1/1"),  // outside, before it is known: no trace
      invalid,
      Entry("LOST", {1, 6, 1995}, 2048, "1:1/1", {"1:1/2", "1:1/3"}),
      Entry("LOST", {2, 6, 1995}, 1024, "1:1/1"),
      invalid,
  };
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_NE(console_.text().find("\rFound unknown fileecho: LOST\r\n"), std::string::npos);
  EXPECT_EQ(console_.text().find("Found unknown fileecho: LOST\r\n"),
            console_.text().rfind("Found unknown fileecho: LOST\r\n"));
  const AreaStat* lost = Area("LOST");
  ASSERT_NE(lost, nullptr);
  EXPECT_TRUE(lost->Unknown);
  EXPECT_EQ(lost->traffic.imports.count, 2);
  EXPECT_EQ(lost->traffic.exports.count, 2);
  EXPECT_EQ(lost->traffic.exports.kilobytes, 4);
  EXPECT_EQ(lost->traffic.imports.bytes, 2048 + 1024);
  EXPECT_EQ(lost->traffic.exports.bytes, 2 * 2048);
  EXPECT_EQ(lost->FirstImport, D(1, 6, 1995));
  const AreaStat* known = Area("KNOWN");
  EXPECT_EQ(known->FirstImport, 0);  // only invalid dates: none
  EXPECT_EQ(known->LastImport, 0);
  EXPECT_EQ(System("1:1/2")->traffic.exports.count,
            1);  // the invalid entries' destinations were skipped
}

TEST_F(HistoryReaderTest, ANameCountsAsOneWhateverFollowsItInItsField) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  const std::vector<aw::HistoryEntry> entries = {
      Entry("LOST", {1, 1, 1990}, 1024, "1:1/1"),             // outside, before LOST is added
      Entry("LOST", {1, 6, 1995}, 2048, "1:1/1", {"1:1/2"}),  // adds LOST
      Entry("LOST", {1, 1, 1996}, 1024, "1:1/1"),             // outside, after: moves its date
      Entry("LOST", {2, 6, 1995}, 1024, "1:1/1", {"1:1/2"}),
      Entry("ABCDEFGHIJKL", {1, 6, 1995}, 1024, "1:1/1", {"1:1/3"}),
      Entry("ABCDEFGHIJKL", {2, 6, 1995}, 1024, "1:1/1", {"1:1/3"}),
      Entry("ABCDEFGHIJKL", {1, 1, 1990}, 1024, "1:1/1"),
      Entry("LOST", {3, 6, 1995}, 1024, "1:1/1"),  // the first's field, inside, LOST added
  };
  // Every other field has other bytes after its name, the first and the last others still;
  // one 12-character name has length 200.
  std::string history;
  for (size_t k = 0; k < entries.size(); ++k) {
    std::string e = aw::EncodeEntry(entries[k]);
    if (k % 2 == 1) {
      for (size_t b = 1 + entries[k].area.size(); b < 13; ++b) e[b] = 'x';
    }
    if (k == 4) e[0] = static_cast<char>(200);
    if (k == 0 || k == 7) std::fill(e.begin() + 5, e.begin() + 13, 'y');
    history += e;
  }
  fs_.files["/d/statfile.idx"] = aw::EncodeIndex(entries);
  trailing_ = history;
  ASSERT_TRUE(Read({}, D(1, 1, 1995), D(31, 12, 1995), {"ABCDEFGHIJKL"}));
  EXPECT_EQ(console_.text().find("Found unknown fileecho: LOST\r\n"),
            console_.text().rfind("Found unknown fileecho: LOST\r\n"));
  const AreaStat* lost = Area("LOST");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->traffic.imports.count, 3);
  EXPECT_EQ(lost->traffic.exports.count, 2);
  EXPECT_EQ(lost->FirstImport, D(1, 6, 1995));
  EXPECT_EQ(lost->LastImport, D(1, 1, 1996));
  const AreaStat* known = Area("ABCDEFGHIJKL");
  EXPECT_EQ(known->traffic.imports.count, 2);
  EXPECT_EQ(known->FirstImport, D(1, 1, 1990));
  EXPECT_EQ(System("1:1/2")->traffic.exports.count, 2);
  EXPECT_EQ(System("1:1/3")->traffic.exports.count, 2);
  EXPECT_EQ(areas_->Count(), 2u);
}

TEST_F(HistoryReaderTest, AnEchoAddedLateKeepsNoDateOfTheTimeItWasUnknown) {
  // Two fields of LOST, the second with other bytes after the name, noted outside the
  // interval while LOST is unknown, each more than once, with systems that are known already;
  // LOST is then added through the first, and the second goes on from there.
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  const std::vector<aw::HistoryEntry> entries = {
      Entry("KNOWN", {1, 3, 1995}, 1024, "1:1/1", {"1:1/2"}),
      Entry("LOST", {1, 1, 1990}, 1024, "1:1/1", {"1:1/2"}),
      Entry("LOST", {1, 1, 1991}, 1024, "1:1/1", {"1:1/2"}),  // the second field
      Entry("LOST", {1, 1, 1992}, 1024, "1:1/1", {"1:1/2"}),
      Entry("LOST", {1, 1, 1993}, 1024, "1:1/1", {"1:1/2"}),  // the second field
      Entry("LOST", {1, 6, 1995}, 2048, "1:1/1", {"1:1/2"}),  // adds LOST
      Entry("LOST", {1, 1, 1996}, 1024, "1:1/1", {"1:1/2"}),  // the second field
      Entry("LOST", {2, 6, 1995}, 1024, "1:1/1", {"1:1/2"}),  // the second field
  };
  std::string history;
  for (size_t k = 0; k < entries.size(); ++k) {
    std::string e = aw::EncodeEntry(entries[k]);
    if (k == 2 || k == 4 || k == 6 || k == 7) {
      for (size_t b = 1 + entries[k].area.size(); b < 13; ++b) e[b] = 'x';
    }
    history += e;
  }
  fs_.files["/d/statfile.idx"] = aw::EncodeIndex(entries);
  trailing_ = history;
  ASSERT_TRUE(Read({}, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(console_.text().find("Found unknown fileecho: LOST\r\n"),
            console_.text().rfind("Found unknown fileecho: LOST\r\n"));
  const AreaStat* lost = Area("LOST");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->traffic.imports.count, 2);
  EXPECT_EQ(lost->traffic.exports.count, 2);
  EXPECT_EQ(lost->traffic.imports.bytes, 2048 + 1024);
  EXPECT_EQ(lost->FirstImport, D(1, 6, 1995));
  EXPECT_EQ(lost->LastImport, D(1, 1, 1996));
  EXPECT_EQ(System("1:1/2")->traffic.exports.count, 3);
  EXPECT_EQ(System("1:1/1")->traffic.imports.count, 3);
}

TEST_F(HistoryReaderTest, NamesThatDifferInAnyCharacterAreOtherAreas) {
  // A 12-character name, and one that differs from it in each character in turn, or is a
  // character shorter: the cursors are found by all 13 bytes of the field.
  std::vector<std::string> names = {"ABCDEFGHIJKL", "ABCDEFGHIJK"};
  for (size_t k = 0; k < 12; ++k) {
    std::string name = names[0];
    name[k] = 'z';
    names.push_back(name);
  }
  std::vector<aw::HistoryEntry> entries;
  for (size_t k = 0; k < names.size(); ++k) {
    for (size_t n = 0; n <= k; ++n) entries.push_back(Entry(names[k], {1, 6, 1995}, 1024, "1:1/1"));
  }
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995), names));
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(Area(names[k])->traffic.imports.count, static_cast<int64_t>(k + 1)) << names[k];
  }
  EXPECT_FALSE(areas_->HasUnknown);
}

TEST_F(HistoryReaderTest, AnIntervalThatStopsBeforeItStartsCountsNothing) {
  const std::vector<aw::HistoryEntry> entries = {
      Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1"),   // the start
      Entry("KNOWN", {31, 5, 1995}, 1024, "1:1/1"),  // the stop
  };
  ASSERT_TRUE(Read(entries, D(1, 6, 1995), D(31, 5, 1995)));
  EXPECT_EQ(Area("KNOWN")->traffic.imports.count, 0);
  EXPECT_EQ(Area("KNOWN")->FirstImport, D(31, 5, 1995));  // the dates are noted all the same
  EXPECT_EQ(systems_->Count(), 0u);
}

TEST_F(HistoryReaderTest, LengthBytesAreBounded) {
  std::string bytes = aw::EncodeEntry(Entry("ABCDEFGHIJKL", {1, 6, 1995}, 1024, "1:1/1"));
  bytes[0] = static_cast<char>(255);
  bytes[17] = static_cast<char>(200);  // the file name, which nothing reads
  fs_.files["/d/statfile.idx"] = std::string(kIndexEntrySize, '\0');
  trailing_ = bytes;
  ASSERT_TRUE(Read({}, D(1, 1, 1995), D(31, 12, 1995), {"ABCDEFGHIJKL"}));
  EXPECT_FALSE(areas_->HasUnknown);  // the name cut to its 12 characters
  const AreaStat* area = Area("ABCDEFGHIJKL");
  EXPECT_EQ(area->traffic.imports, (Traffic{1, 1, 1024}));
  EXPECT_EQ(area->FirstImport, D(1, 6, 1995));
}

TEST_F(HistoryReaderTest, ProgressEvery256Entries) {
  const std::vector<aw::HistoryEntry> entries(1000, Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1"));
  const std::string progress =
      "Read history info 0%\rRead history info 25%\rRead history info 51%\r"
      "Read history info 76%\r";
  {
    const ScopedTraits dos(*FindTarget("DOS"));  // always, on standard output
    ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
    EXPECT_EQ(console_.out(), progress + "Read history info Complete.\r\n");
  }
  // Elsewhere on standard error, and only on a terminal.
  const ScopedTraits native(*FindTarget("Linux"));
  for (const bool terminal : {false, true}) {
    console_.Clear();
    console_.SetTerminal(terminal);
    ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
    EXPECT_EQ(console_.err(), terminal ? progress + "Read history info Complete.\n" : "");
    EXPECT_EQ(console_.out(), "");
  }
}

TEST_F(HistoryReaderTest, AHistoryShorterThanTheIndexIsAStreamError) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  const std::vector<aw::HistoryEntry> entries(2, Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1"));
  fs_.files["/d/statfile.idx"] = std::string(8 * 3, '\0');
  EXPECT_FALSE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(exit_code_, kExitIoError);
  EXPECT_EQ(console_.text(), "Read history info 0%\rError in stream. Code: -3 Info: 0\r\n");

  console_.Clear();
  trailing_ = std::string(20, 'x');  // ends in the middle of a record
  EXPECT_FALSE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_NE(console_.text().find("Error in stream. Code: -3 Info: 0\r\n"), std::string::npos);
}

TEST_F(HistoryReaderTest, AnIndexThatCannotBeOpenedOrMeasuredIsAStreamError) {
  const ScopedTraits dos(*FindTarget("DOS"));  // the console lines as the DOS programs write them
  const std::vector<aw::HistoryEntry> entries(2, Entry("KNOWN", {1, 6, 1995}, 1024, "1:1/1"));
  search_path_ = "/elsewhere/";
  EXPECT_FALSE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(exit_code_, kExitIoError);
  EXPECT_EQ(console_.text(), "Error in stream. Code: -2 Info: 2\r\n");

  // Counting no entries instead would report a quiet history.
  search_path_ = "/d/";
  fs_.data_size_error = 5;
  console_.Clear();
  EXPECT_FALSE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  EXPECT_EQ(exit_code_, kExitIoError);
  EXPECT_EQ(console_.text(), "Error in stream. Code: -1 Info: 5\r\n");
}

// Import count, kilobytes and bytes, export count, kilobytes and bytes, summed over a table.
using Sums = std::array<int64_t, 6>;
template <typename Table>
Sums SumOf(const Table& table) {
  Sums sums{};
  for (size_t i = 0; i < table.Count(); ++i) {
    const auto& e = table.At(i);
    sums[0] += e.traffic.imports.count;
    sums[1] += e.traffic.imports.kilobytes;
    sums[2] += e.traffic.imports.bytes;
    sums[3] += e.traffic.exports.count;
    sums[4] += e.traffic.exports.kilobytes;
    sums[5] += e.traffic.exports.bytes;
  }
  return sums;
}

TEST_F(HistoryReaderTest, SystemTotalsEqualAreaTotals) {
  // A generated hub history, then entries of 4 GB files sent to every node of a net.
  for (bool random_shape : {false, true}) {
    TempDir dir;
    aw::GeneratorOptions options;
    options.seed = random_shape ? 11 : 7;
    options.areas = 40;
    options.systems = 60;
    options.entries = 3000;
    options.random_shape = random_shape;
    std::string error;
    ASSERT_TRUE(aw::GenerateDataDirectory(dir.path(), options, error)) << error;
    std::vector<aw::HistoryEntry> huge(3, Entry("NOT_LISTED", {1, 1, 1997}, 0xFFFFFFFF, "1:1/1"));
    for (uint32_t node = 0; node < 65535; ++node) {
      huge[0].destinations.push_back({1, 2, static_cast<uint16_t>(node), 0});
    }
    fs_.files["/d/statfile.idx"] = dir.Read("STATFILE.IDX") + aw::EncodeIndex(huge);
    trailing_ = aw::EncodeHistory(huge);
    const std::string generated = dir.Read("STATFILE.FIX");

    areas_ = std::make_unique<AreaTable>(8, 8);
    systems_ = std::make_unique<SystemTable>();
    fs_.files["/d/FAREAS.FIX"] = dir.Read("FAREAS.FIX");
    DataStream list(fs_, console_, "/d/FAREAS.FIX");
    areas_ = AreaTable::Load(list, console_);
    fs_.files["/d/STATFILE.FIX"] = generated + trailing_;
    DataStream stream(fs_, console_, "/d/STATFILE.FIX");
    TableCounter tables(*areas_, *systems_, console_);
    ReadHistory(stream, HistoryCount(), {D(1, 1, 1996), D(31, 12, 1998)}, console_, tables);

    const Sums area = SumOf(*areas_);
    const Sums system = SumOf(*systems_);
    EXPECT_EQ(system, area);
    EXPECT_GT(area[0], 1000);  // the interval took a good part of the history
    EXPECT_GT(area[4], int64_t{1} << 31);
    EXPECT_EQ(Area("NOT_LISTED")->traffic.exports.kilobytes, int64_t{65535} << 22);
    EXPECT_EQ(Area("NOT_LISTED")->traffic.exports.bytes, int64_t{65535} * 0xFFFFFFFF);
  }
}

TEST_F(HistoryReaderTest, TheLinksOfAnEchoAddUpHoweverManyFilesTheirSystemsSend) {
  // The largest files from a link that the echo keeps, more than it holds before it hands them
  // over; a second link; and systems that send one file each, whose files wait.
  std::vector<aw::HistoryEntry> entries;
  const uint32_t largest = UINT32_MAX;
  for (int i = 0; i < 3000; ++i) {
    entries.push_back(Entry("KNOWN", {1, 5, 1995}, largest, "9:100/1", {"9:100/2"}));
    if (i % 10 == 0) entries.push_back(Entry("KNOWN", {2, 5, 1995}, 1000, "9:100/3", {"9:100/2"}));
    if (i % 3 == 0) {
      const std::string once = "9:200/" + std::to_string(i);
      entries.push_back(Entry("KNOWN", {3, 5, 1995}, 2048, A(once.c_str()), {A("9:100/2")}));
    }
  }
  links_ = std::make_unique<LinkTable>();
  ASSERT_TRUE(Read(entries, D(1, 1, 1995), D(31, 12, 1995)));
  const Traffic file = Traffic::OfFile(largest);
  EXPECT_EQ(Pair("9:100/1", "KNOWN"), Flow::Of(file.Times(3000), {}));
  EXPECT_EQ(Pair("9:100/3", "KNOWN"), Flow::Of(Traffic::OfFile(1000).Times(300), {}));
  EXPECT_EQ(Pair("9:200/2997", "KNOWN"), Flow::Of(Traffic::OfFile(2048), {}));
  EXPECT_EQ(Pair("9:100/2", "KNOWN").exports.count, 4300);
}

}  // namespace
}  // namespace talvek

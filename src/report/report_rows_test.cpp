#include "report/report_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "report/address_text.h"

namespace talvek {
namespace {

AreaStat& Add(AreaTable& table, const std::string& name, int64_t imports, int64_t exports = 0,
              bool unknown = false) {
  auto area = std::make_unique<AreaStat>(name);
  area->traffic.imports.count = imports;
  area->traffic.imports.kilobytes = imports * 10;
  area->traffic.exports.count = exports;
  area->traffic.exports.kilobytes = exports * 10;
  area->Unknown = unknown;
  return table.Append(std::move(area));
}

std::vector<std::string_view> Labels(const AreaRows& table) {
  std::vector<std::string_view> labels;
  for (const auto& row : table.rows) labels.push_back(row.label);
  return labels;
}

TEST(ReportRowsTest, TenthsPercentRoundsHalvesUp) {
  const struct {
    int64_t part, total;
    TenthsPercentValue tenths;
  } cases[] = {
      {1, 3, 333},
      {2, 3, 667},
      {1, 8, 125},
      {1, 16, 63},
      {5, 1000, 5},
      {1, 1000, 1},
      {999, 1000, 999},
      {0, 7, 0},
      {7, 7, 1000},
      {5, 0, 0},
      {int64_t{1} << 40, int64_t{1} << 41, 500},  // totals beyond 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TenthsPercent(c.part, c.total), c.tenths) << c.part << "/" << c.total;
  }
}

TEST(ReportRowsTest, TenthsPercentAsTheQuotientScaledAndRounded) {
  // What the shares have always been; the integers must give the same.
  const auto by_doubles = [](int64_t part, int64_t total) {
    return static_cast<TenthsPercentValue>(
        std::round(static_cast<double>(part) / static_cast<double>(total) * 1000.0));
  };
  for (int64_t total = 1; total <= 2500; ++total) {
    for (int64_t part = 0; part <= total; ++part) {
      ASSERT_EQ(TenthsPercent(part, total), by_doubles(part, total)) << part << "/" << total;
    }
  }
  uint64_t seed = 99;
  const auto next = [&seed] {  // 64 bits, each half the high bits of a step
    uint64_t word = 0;
    for (int half = 0; half < 2; ++half) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      word = word << 32 | seed >> 32;
    }
    return word;
  };
  for (int i = 0; i < 200000; ++i) {
    const int64_t total = 1 + static_cast<int64_t>(next() % (uint64_t{1} << (1 + i % 62)));
    const int64_t part = i % 7 == 0 ? total / 2 : static_cast<int64_t>(next() % (total + 1));
    ASSERT_EQ(TenthsPercent(part, total), by_doubles(part, total)) << part << "/" << total;
  }
}

TEST(ReportRowsTest, KnownAndUnknownTablesHaveTheirOwnTotals) {
  AreaTable table(8, 8);
  Add(table, "B", 1);
  Add(table, "A", 1);
  Add(table, "C", 2);
  Add(table, "QUIET", 0);
  Add(table, "LOST", 5, 0, true);
  const auto known = AreaRowsOf(table, false);
  ASSERT_TRUE(known.has_value());
  EXPECT_EQ(Labels(*known), (std::vector<std::string_view>{"A", "B", "C"}));
  EXPECT_EQ(known->rows[0].figures, (Flow::Of({1, 10}, {0, 0})));
  EXPECT_EQ(known->rows[0].shares, (Shares{250, 250, 0, 0}));
  EXPECT_EQ(known->rows[1].shares, (Shares{250, 250, 0, 0}));
  EXPECT_EQ(known->rows[2].shares, (Shares{500, 500, 0, 0}));
  EXPECT_EQ(known->total.ActiveCount, 3);
  EXPECT_EQ(known->total.totals, (Flow::Of({4, 40}, {0, 0})));
  EXPECT_EQ(known->total.shares, (Shares{1000, 1000, 0, 0}));

  const auto unknown = AreaRowsOf(table, true);
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(Labels(*unknown), (std::vector<std::string_view>{"LOST"}));
  EXPECT_EQ(unknown->rows[0].shares, (Shares{1000, 1000, 0, 0}));
  EXPECT_EQ(unknown->total.ActiveCount, 1);
  EXPECT_EQ(unknown->total.totals, (Flow::Of({5, 50}, {0, 0})));
}

TEST(ReportRowsTest, SharesOfTheWorkedArea) {
  const Flow area = Flow::Of({1, 617}, {5, 3085});
  const Flow totals = Flow::Of({8, 1234}, {40, 5000});
  EXPECT_EQ(Shares::Of(area, totals), (Shares{125, 500, 125, 617}));
  EXPECT_EQ(Shares::Of(totals, totals), (Shares{1000, 1000, 1000, 1000}));
  EXPECT_EQ(Shares::Of(Flow::Of({8, 1234}, {}), Flow::Of({8, 1234}, {})),
            (Shares{1000, 1000, 0, 0}));
}

TEST(ReportRowsTest, NoTableWithoutTraffic) {
  AreaTable table(8, 8);
  Add(table, "QUIET", 0);
  EXPECT_FALSE(AreaRowsOf(table, false).has_value());
  EXPECT_FALSE(AreaRowsOf(table, true).has_value());
  EXPECT_FALSE(SystemRowsOf(SystemTable()).has_value());
}

TEST(ReportRowsTest, ZeroKilobyteImportsCount) {
  AreaTable table(8, 8);
  Add(table, "SMALL", 2).traffic.imports.kilobytes = 0;
  const auto rows = AreaRowsOf(table, false);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->rows.size(), 1u);
  EXPECT_EQ(rows->rows[0].figures, (Flow::Of({2, 0}, {0, 0})));
  EXPECT_EQ(rows->rows[0].shares, (Shares{1000, 0, 0, 0}));
  EXPECT_EQ(rows->total.ActiveCount, 1);
}

TEST(ReportRowsTest, ThreeSystemsOfOneEntry) {
  SystemTable table;
  SystemStat origin(NodeAddress(1, 234, 56, 0));
  origin.traffic.imports.count = 1;
  origin.traffic.imports.kilobytes = 10;
  origin.traffic.imports.bytes = 10000;
  table.AddOrMerge(origin);
  // Both copies show 10k; the shares are those of the kilobytes, not of the bytes.
  for (const auto& [address, bytes] : {std::pair{NodeAddress(1, 234, 57, 0), 10000},
                                       std::pair{NodeAddress(1, 234, 56, 7), 10700}}) {
    SystemStat destination(address);
    destination.traffic.exports.count = 1;
    destination.traffic.exports.kilobytes = 10;
    destination.traffic.exports.bytes = bytes;
    table.AddOrMerge(destination);
  }
  const auto rows = SystemRowsOf(table);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->rows.size(), 3u);
  EXPECT_EQ(rows->rows[0].figures, (Flow::Of({1, 10, 10000}, {0, 0, 0})));
  EXPECT_EQ(rows->rows[1].figures, (Flow::Of({0, 0, 0}, {1, 10, 10700})));
  EXPECT_EQ(rows->rows[0].shares, (Shares{1000, 1000, 0, 0}));
  EXPECT_EQ(rows->rows[1].shares, (Shares{0, 0, 500, 500}));
  EXPECT_EQ(rows->rows[2].shares, (Shares{0, 0, 500, 500}));
  EXPECT_EQ(rows->total.ActiveCount, 3);
  EXPECT_EQ(rows->total.totals, (Flow::Of({1, 10, 10000}, {2, 20, 20700})));
  EXPECT_EQ(rows->total.shares, (Shares{1000, 1000, 1000, 1000}));
}

TEST(ReportRowsTest, SystemsInOrderOfTheirAddressesAsUnsignedWords) {
  SystemTable table;
  for (const NodeAddress& address :
       {NodeAddress(65535, 1, 1, 0), NodeAddress(2, 1, 1, 0), NodeAddress(9, 100, 2, 0),
        NodeAddress(9, 100, 1, 5), NodeAddress(9, 100, 1, 0), NodeAddress(9, 99, 65535, 65535)}) {
    SystemStat stat(address);
    stat.traffic.imports.count = 1;
    table.AddOrMerge(stat);
  }
  const auto rows = SystemRowsOf(table);
  ASSERT_TRUE(rows.has_value());
  std::vector<std::string> order;
  for (const auto& row : rows->rows) order.emplace_back(AddressText(row.label));
  EXPECT_EQ(order, (std::vector<std::string>{"2:1/1", "9:99/65535.65535", "9:100/1", "9:100/1.5",
                                             "9:100/2", "65535:1/1"}));
}

TEST(ReportRowsTest, ASystemTableOfEntriesWithoutTrafficStillHasItsTotal) {
  // Whether the system table appears depends on its entries, not on their traffic.
  SystemTable table;
  table.Entry(1);
  const auto rows = SystemRowsOf(table);
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->rows.empty());
  EXPECT_EQ(rows->total.ActiveCount, 0);
  EXPECT_EQ(rows->total.shares, Shares{});
}

TEST(ReportRowsTest, AreasWithoutTraffic) {
  AreaTable table(8, 8);
  AreaStat& dated = Add(table, "NEWFILES", 0);
  dated.FirstImport = DateToDayNumber(1, 2, 1995);
  dated.LastImport = DateToDayNumber(28, 9, 1995);
  Add(table, "NEVER", 0);
  Add(table, "BUSY", 0, 1);
  Add(table, "GONE", 0, 0, true);
  const std::vector<NoTrafficRow> rows = NoTrafficRowsOf(table);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "GONE");
  EXPECT_EQ(rows[1].name, "NEVER");
  EXPECT_FALSE(rows[1].HasImportDates());
  EXPECT_EQ(rows[2].name, "NEWFILES");
  EXPECT_TRUE(rows[2].HasImportDates());
  EXPECT_EQ(rows[2].FirstImport, DateToDayNumber(1, 2, 1995));
  EXPECT_EQ(rows[2].LastImport, DateToDayNumber(28, 9, 1995));
  EXPECT_TRUE(NoTrafficRowsOf(AreaTable(8, 8)).empty());
}

}  // namespace
}  // namespace talvek

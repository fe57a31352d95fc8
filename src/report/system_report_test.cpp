#include "report/system_report.h"

#include <gtest/gtest.h>

namespace talvek {
namespace {

TEST(SystemReportTest, ThreeSystemsOfOneEntry) {
  SystemTable table;
  SystemStat origin(NodeAddress(1, 234, 56, 0));
  origin.ImportCount = 1;
  origin.ImportSize = 10;
  table.AddOrMerge(origin);
  for (const NodeAddress& address : {NodeAddress(1, 234, 57, 0), NodeAddress(1, 234, 56, 7)}) {
    SystemStat destination(address);
    destination.ExportCount = 1;
    destination.ExportSize = 10;
    table.AddOrMerge(destination);
  }
  ReportText file;
  PrintTable(file, table);
  const std::string ruler(75, '-');
  EXPECT_EQ(file.text(),
            "System            Import                       Export\r\n"
            "                  Count   %   Size         %   Count   %   Size         %\r\n" +
                ruler + "\r\n" +
                "1:234/56              1 100.0        10k 100.0     0   0.0         0k   0.0\r\n"
                "1:234/56.7            0   0.0         0k   0.0     1  50.0        10k  50.0\r\n"
                "1:234/57              0   0.0         0k   0.0     1  50.0        10k  50.0\r\n" +
                ruler + "\r\n" +
                "   3 Total            1 100.0        10k 100.0     2 100.0        20k 100.0\r\n"
                "\r\n\r\n");
}

TEST(SystemReportTest, EmptyTablePrintsNothing) {
  SystemTable table;
  ReportText file;
  PrintTable(file, table);
  EXPECT_EQ(file.text(), "");
}

TEST(SystemReportTest, AddressesSortAsUnsignedWords) {
  SystemTable table;
  for (const NodeAddress& address :
       {NodeAddress(65535, 1, 1, 0), NodeAddress(2, 1, 1, 0), NodeAddress(9, 100, 2, 0),
        NodeAddress(9, 100, 1, 5), NodeAddress(9, 100, 1, 0), NodeAddress(9, 99, 65535, 65535)}) {
    SystemStat stat(address);
    stat.ImportCount = 1;
    table.AddOrMerge(stat);
  }
  std::vector<std::string> order;
  for (size_t i = 0; i < table.Count(); ++i) order.push_back(AddressText(table.At(i)));
  EXPECT_EQ(order, (std::vector<std::string>{"2:1/1", "9:99/65535.65535", "9:100/1", "9:100/1.5",
                                             "9:100/2", "65535:1/1"}));
}

}  // namespace
}  // namespace talvek

#include "report/system_report.h"

#include "report/line_format.h"

namespace talvek {

void PrintTable(ReportText& file, const SystemTable& systems) {
  if (systems.Count() == 0) return;
  TableTotals totals;
  for (size_t i = 0; i < systems.Count(); ++i) totals.Add(systems.At(i));
  WriteTableHead(file, kSystemHeading);
  for (size_t i = 0; i < systems.Count(); ++i) PrintLine(file, systems.At(i), totals);
  WriteTotalLine(file, totals);
}

void PrintLine(ReportText& file, const SystemStat& system, const TableTotals& totals) {
  if (!system.HasTraffic()) return;
  const std::string address = AddressText(system);
  WriteStatLine(file, kSystemLineFormat, {std::string_view(address)}, totals.SharesOf(system));
}

}  // namespace talvek

#include "report/area_report.h"

#include "calendar/date_picture.h"
#include "report/line_format.h"

namespace talvek {

void PrintTable(ReportText& file, const AreaTable& areas, bool unknown) {
  TableTotals totals;
  for (size_t i = 0; i < areas.Count(); ++i) {
    if (areas.At(i).Unknown == unknown) totals.Add(areas.At(i));
  }
  if (totals.ActiveCount == 0) return;
  WriteTableHead(file, kAreaHeading);
  for (size_t i = 0; i < areas.Count(); ++i) {
    if (areas.At(i).Unknown == unknown) PrintLine(file, areas.At(i), totals);
  }
  WriteTotalLine(file, totals);
}

void PrintLine(ReportText& file, const AreaStat& area, const TableTotals& totals) {
  if (!area.HasTraffic()) return;
  WriteStatLine(file, kAreaLineFormat, {std::string_view(area.Name)}, totals.SharesOf(area));
}

void PrintNoTraffic(ReportText& file, const AreaTable& areas) {
  file.WriteLine("Areas with no traffic");
  file.WriteLine();
  file.WriteLine("     AreaName     First import  Last import");
  file.WriteLine("-------------------------------------------");
  int64_t no_traffic_count = 0;
  for (size_t i = 0; i < areas.Count(); ++i) {
    PrintNoTraffic(file, areas.At(i));
    if (!areas.At(i).HasTraffic()) ++no_traffic_count;
  }
  file.WriteLine("-------------------------------------------");
  file.WriteLine(FormatLine("%4d Total", {no_traffic_count}));
  file.WriteLine();
  file.WriteLine();
}

void PrintNoTraffic(ReportText& file, const AreaStat& area) {
  if (area.HasTraffic()) return;
  if (area.LastImport == 0) {
    file.WriteLine(FormatLine("     %-12s n/a           n/a", {std::string_view(area.Name)}));
    return;
  }
  const std::string first = FormatDate("dd-mm-yyyy", area.FirstImport).substr(0, 10);
  const std::string last = FormatDate("dd-mm-yyyy", area.LastImport).substr(0, 10);
  file.WriteLine(
      FormatLine("     %-12s %10s    %10s",
                 {std::string_view(area.Name), std::string_view(first), std::string_view(last)}));
}

}  // namespace talvek

#include "report/table_totals.h"

namespace talvek {

void WriteTableHead(ReportText& file, std::string_view heading) {
  file.WriteLine(heading);
  file.WriteLine(kColumnHeading);
  file.WriteLine(kRuler);
}

void WriteTotalLine(ReportText& file, const TableTotals& totals) {
  file.WriteLine(kRuler);
  WriteStatLine(file, kTotalLineFormat, {totals.ActiveCount, std::string_view("Total")},
                {{{totals.TotalImportCount, totals.TotalImportCount},
                  {totals.TotalImportSize, totals.TotalImportSize},
                  {totals.TotalExportCount, totals.TotalExportCount},
                  {totals.TotalExportSize, totals.TotalExportSize}}});
  file.WriteLine();
  file.WriteLine();
}

}  // namespace talvek

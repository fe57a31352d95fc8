// The file-echo sections of the report.
#ifndef TALVEK_REPORT_AREA_REPORT_H_
#define TALVEK_REPORT_AREA_REPORT_H_

#include "allfix/area_stat.h"
#include "allfix/area_table.h"
#include "report/report_text.h"
#include "report/table_totals.h"

namespace talvek {

// The table of the areas whose Unknown flag equals unknown; nothing when none has traffic.
void PrintTable(ReportText& file, const AreaTable& areas, bool unknown);
void PrintLine(ReportText& file, const AreaStat& area, const TableTotals& totals);
// The areas without traffic in the interval, with their first and last import dates.
void PrintNoTraffic(ReportText& file, const AreaTable& areas);
void PrintNoTraffic(ReportText& file, const AreaStat& area);

}  // namespace talvek

#endif  // TALVEK_REPORT_AREA_REPORT_H_

// The per-system section of the report.
#ifndef TALVEK_REPORT_SYSTEM_REPORT_H_
#define TALVEK_REPORT_SYSTEM_REPORT_H_

#include "allfix/system_stat.h"
#include "allfix/system_table.h"
#include "report/report_text.h"
#include "report/table_totals.h"

namespace talvek {

// Nothing at all for an empty table.
void PrintTable(ReportText& file, const SystemTable& systems);
void PrintLine(ReportText& file, const SystemStat& system, const TableTotals& totals);

}  // namespace talvek

#endif  // TALVEK_REPORT_SYSTEM_REPORT_H_

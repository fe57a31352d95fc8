// The report's tables as fixed-column text: each value right- or left-aligned in its column,
// a value wider than its column written whole, the rest of its line moved right.
#ifndef TALVEK_REPORT_TEXT_WRITER_H_
#define TALVEK_REPORT_TEXT_WRITER_H_

#include <vector>

#include "report/link_rows.h"
#include "report/report_choices.h"
#include "report/report_rows.h"
#include "report/report_text.h"

namespace talvek {

// Headings, a line for each row (and one for the rows left out), the total line and two empty
// lines.
void WriteStatTable(ReportText& file, const AreaRows& table,
                    SizeUnits units = SizeUnits::kKilobytes);
void WriteStatTable(ReportText& file, const SystemRows& table,
                    SizeUnits units = SizeUnits::kKilobytes);
// For each block, its system's address, then a table of its echoes and one empty line; one more
// after the last.
void WriteLinks(ReportText& file, const LinkRows& links, SizeUnits units);
// The section of the areas without traffic, with its heading and count; also when empty.
void WriteNoTraffic(ReportText& file, const std::vector<NoTrafficRow>& rows);

}  // namespace talvek

#endif  // TALVEK_REPORT_TEXT_WRITER_H_

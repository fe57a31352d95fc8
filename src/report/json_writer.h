// The report's tables as JSON values, from the same rows as the text: the figures, their
// shares as the text shows them, and the sizes also in exact bytes.
#ifndef TALVEK_REPORT_JSON_WRITER_H_
#define TALVEK_REPORT_JSON_WRITER_H_

#include <vector>

#include "calendar/day_number.h"
#include "report/json_text.h"
#include "report/report_model.h"
#include "report/report_rows.h"

namespace talvek {

// An object of the rows and the total. A table that the text leaves out is an empty one here:
// no rows, and totals of 0.
// With cut, the rows left out after the first N as "left_out".
void WriteJsonStatTable(JsonText& json, const AreaRows& table, bool cut = false);
void WriteJsonStatTable(JsonText& json, const SystemRows& table, bool cut = false);
// Every block's rows as one table, a row the system, the echo and the figures; the total of all
// rows; with cut, the rows and the systems left out.
void WriteJsonLinks(JsonText& json, const LinkSection& links, bool cut);
// The areas without traffic, with their first and last import days or null.
void WriteJsonNoTraffic(JsonText& json, const std::vector<NoTrafficRow>& rows);

// "1996-01-31"; null for kNoDate.
void WriteJsonDate(JsonText& json, DayNumber day);

}  // namespace talvek

#endif  // TALVEK_REPORT_JSON_WRITER_H_

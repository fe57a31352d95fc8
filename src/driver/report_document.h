// The whole report: header, the tables in their order, trailer.
#ifndef TALVEK_DRIVER_REPORT_DOCUMENT_H_
#define TALVEK_DRIVER_REPORT_DOCUMENT_H_

#include <string>

#include "allfix/area_table.h"
#include "allfix/system_table.h"
#include "calendar/day_number.h"

namespace talvek {

std::string ComposeReport(DayNumber start, DayNumber stop, const AreaTable& areas,
                          const SystemTable& systems);

}  // namespace talvek

#endif  // TALVEK_DRIVER_REPORT_DOCUMENT_H_

// The whole report: header, the tables in their order, trailer.
#ifndef TALVEK_DRIVER_REPORT_DOCUMENT_H_
#define TALVEK_DRIVER_REPORT_DOCUMENT_H_

#include <optional>
#include <string>

#include "allfix/area_table.h"
#include "allfix/system_table.h"
#include "base/clock.h"
#include "calendar/day_number.h"

namespace talvek {

std::string ComposeReport(DayNumber start, DayNumber stop, const AreaTable& areas,
                          const SystemTable& systems);

// The same report for programs: one JSON object on one line, ended by a line feed. given is the
// interval as typed after D, none when the default was taken; made is when, in UTC.
std::string ComposeJsonReport(DayNumber start, DayNumber stop,
                              const std::optional<std::string>& given, const AreaTable& areas,
                              const SystemTable& systems, const CivilTime& made);

}  // namespace talvek

#endif  // TALVEK_DRIVER_REPORT_DOCUMENT_H_

// What a run asks of the report, as one object from the command line to the writers.
#ifndef TALVEK_REPORT_REPORT_REQUEST_H_
#define TALVEK_REPORT_REPORT_REQUEST_H_

#include <optional>
#include <string>

#include "calendar/day_interval.h"
#include "report/report_choices.h"
#include "report/report_format.h"

namespace talvek {

struct ReportRequest {
  DayInterval interval;
  // The interval as typed after D; none when the default was taken.
  std::optional<std::string> interval_text;
  ReportFormat format = ReportFormat::kText;
  ReportChoices choices;
};

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_REQUEST_H_

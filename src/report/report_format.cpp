#include "report/report_format.h"

namespace talvek {

std::string FormatReport(ReportFormat format, const ReportModel& model) {
  switch (format) {
    case ReportFormat::kJson:
      return JsonDocument(model);
    case ReportFormat::kText:
      break;
  }
  return TextDocument(model);
}

}  // namespace talvek

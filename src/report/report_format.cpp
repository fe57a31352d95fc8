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

void FormatReport(ReportFormat format, const ReportModel& model, DocumentSink& sink) {
  switch (format) {
    case ReportFormat::kJson:
      JsonDocument(model, sink);
      return;
    case ReportFormat::kText:
      break;
  }
  TextDocument(model, sink);
}

}  // namespace talvek

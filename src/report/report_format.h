// The report's output formats. A format is a unit of its own that writes the whole document
// from the model; a new one is its file, its name here and its writer in FormatReport.
#ifndef TALVEK_REPORT_REPORT_FORMAT_H_
#define TALVEK_REPORT_REPORT_FORMAT_H_

#include <cstdint>
#include <string>

#include "report/document_sink.h"

namespace talvek {

struct ReportModel;

enum class ReportFormat : uint8_t {
  kText,  // the fixed-column text (text_document.cpp)
  kJson,  // one JSON object on one line, ended by a line feed (json_document.cpp)
};

std::string FormatReport(ReportFormat format, const ReportModel& model);
// The same in pieces of a few hundred KiB.
void FormatReport(ReportFormat format, const ReportModel& model, DocumentSink& sink);

// Each format's writer.
std::string TextDocument(const ReportModel& model);
void TextDocument(const ReportModel& model, DocumentSink& sink);
std::string JsonDocument(const ReportModel& model);
void JsonDocument(const ReportModel& model, DocumentSink& sink);

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_FORMAT_H_

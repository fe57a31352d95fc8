// Puts the finished report where the output name says: the console, or a file that it is
// appended to or that it replaces.
#ifndef TALVEK_DRIVER_REPORT_OUTPUT_H_
#define TALVEK_DRIVER_REPORT_OUTPUT_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/file_system.h"
#include "report/document_sink.h"

namespace talvek {

// The document lands whole or not at all: a failed append cuts the file back to its former
// length, a failed replacement leaves the former file as it was, and either ends the program.
// A name that leads to one of the data files in data_directory
// ends the program before anything is opened.
void WriteReportOutput(FileSystem& fs, Console& console, const std::string& name, bool overwrite,
                       const std::string& data_directory, std::string_view document);
// The same for a document that compose writes into the sink that it is given as it composes
// it: into a file in pieces, which lands whole or not at all as above, also when compose
// throws; to the console whole, when it is composed.
using ComposeDocument = std::function<void(DocumentSink&)>;
void WriteReportOutput(FileSystem& fs, Console& console, const std::string& name, bool overwrite,
                       const std::string& data_directory, const ComposeDocument& compose);

}  // namespace talvek

#endif  // TALVEK_DRIVER_REPORT_OUTPUT_H_

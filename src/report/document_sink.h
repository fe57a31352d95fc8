// Where a document goes while it is composed: piece by piece, in order, each piece whole lines.
// A long report need not then be held whole before it is written.
#ifndef TALVEK_REPORT_DOCUMENT_SINK_H_
#define TALVEK_REPORT_DOCUMENT_SINK_H_

#include <string_view>

namespace talvek {

class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  // May end the program (a failed write), and then nothing follows.
  virtual void Write(std::string_view piece) = 0;
};

}  // namespace talvek

#endif  // TALVEK_REPORT_DOCUMENT_SINK_H_

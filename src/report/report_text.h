// The report as it is composed: lines ended by carriage return and line feed, held whole or
// handed to a sink in pieces of whole lines.
#ifndef TALVEK_REPORT_REPORT_TEXT_H_
#define TALVEK_REPORT_REPORT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "report/document_sink.h"

namespace talvek {

class ReportText {
 public:
  ReportText() = default;
  // Pieces of about kDocumentPieceSize go to the sink, the last one by Finish.
  explicit ReportText(DocumentSink& sink) : sink_(&sink) {
    text_.reserve(kDocumentPieceSize + kLineRoom);
  }

  void WriteLine(std::string_view line = {}) {
    text_.append(line.data(), line.size());
    text_.append("\r\n", 2);
    PassWhole();
  }
  // A line that ends in its carriage return and line feed already.
  void WriteEndedLine(std::string_view line) {
    text_.append(line.data(), line.size());
    PassWhole();
  }
  // A line of length blanks and its line end, whose characters the caller then writes where
  // they go; the pointer holds until the next write.
  char* BlankLine(size_t length) {
    // Passed before, not after: the caller has yet to write the line.
    PassWhole();
    const size_t at = text_.size();
    text_.append(length + 2, ' ');
    char* const line = text_.data() + at;
    line[length] = '\r';
    line[length + 1] = '\n';
    return line;
  }
  const std::string& text() const { return text_; }
  std::string Take() { return std::move(text_); }
  void Reserve(size_t size) { text_.reserve(size); }
  // What the sink has not had yet.
  void Finish() {
    if (sink_ != nullptr && !text_.empty()) Pass();
  }

 private:
  static constexpr size_t kLineRoom = 256;  // a line beyond the piece, most often

  // Between two lines: the text so far goes to the sink once it is a piece.
  void PassWhole() {
    if (sink_ != nullptr && text_.size() >= kDocumentPieceSize) [[unlikely]]
      Pass();
  }

  void Pass() {
    sink_->Pass(text_);
    text_.reserve(kDocumentPieceSize + kLineRoom);
  }

  DocumentSink* sink_ = nullptr;
  std::string text_;
};

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_TEXT_H_

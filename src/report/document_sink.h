// Where a document goes while it is composed: piece by piece, in order, each piece whole lines.
// A long report need not then be held whole before it is written.
#ifndef TALVEK_REPORT_DOCUMENT_SINK_H_
#define TALVEK_REPORT_DOCUMENT_SINK_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace talvek {

// About the size of each piece: large enough that the writes are few, small enough to stay in
// the cache.
inline constexpr size_t kDocumentPieceSize = 256 * 1024;

class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  // May end the program (a failed write), and then nothing follows.
  virtual void Write(std::string_view piece) = 0;
  // The same for a piece that the sink may take: it comes back empty, perhaps with another's
  // room.
  virtual void Pass(std::string& piece) {
    Write(piece);
    piece.clear();
  }
};

}  // namespace talvek

#endif  // TALVEK_REPORT_DOCUMENT_SINK_H_

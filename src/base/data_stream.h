// Read-only buffered stream over one data file. Every failure ends the program.
#ifndef TALVEK_BASE_DATA_STREAM_H_
#define TALVEK_BASE_DATA_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"

namespace talvek {

enum StreamErrorCode : int {
  kStreamAccessError = -1,  // a read, seek or size query failed; info is errno
  kStreamInitError = -2,    // the file cannot be opened; info is errno
  kStreamReadError = -3,    // a read beyond the end of the file; info is 0
};

// The line with which a stream failure ends the program.
std::string StreamErrorLine(int code, int info);
// The reason given for a read beyond the end, which has no error code of the system.
inline constexpr std::string_view kEndOfFileReason = "unexpected end of file";

class DataStream {
 public:
  // Few system calls for a history of hundreds of megabytes, and small enough to stay in the
  // processor's cache beside the tables that the history is counted into.
  static constexpr size_t kDefaultBufferSize = 64 * 1024;
  // Where the platform can map files, the stream reads through windows of the file mapped
  // into memory instead of copying it into the buffer: the copy took a good part of reading
  // a history. Windows start at multiples of the alignment; 0 as window size maps nothing.
  // The window's pages count in the program's memory once they are read, or at once where
  // the platform makes them present ahead of the reading.
  static constexpr size_t kDefaultWindowSize = 4 * 1024 * 1024;
  static constexpr int64_t kWindowAlignment = 64 * 1024;

  DataStream(FileSystem& fs, Console& console, const std::string& name,
             size_t buffer_size = kDefaultBufferSize, size_t window_size = kDefaultWindowSize);
  ~DataStream();
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  // Reads exactly count bytes, or ends the program.
  void Read(void* destination, size_t count);
  // Like Read, without the copy: the bytes stay valid until the next call on the stream.
  const uint8_t* View(size_t count) {
    size_t available = 0;
    const uint8_t* bytes = Buffered(available);
    if (count > available) return ViewUnbuffered(count);
    position_ += static_cast<int64_t>(count);
    return bytes;
  }
  // The bytes from the position on that are buffered already, without reading any; count is
  // set to their number. Valid until the next call on the stream.
  const uint8_t* Buffered(size_t& count) const {
    const int64_t offset = position_ - buffer_start_;
    if (offset < 0 || static_cast<uint64_t>(offset) >= buffer_length_) {
      count = 0;
      return nullptr;
    }
    count = buffer_length_ - static_cast<size_t>(offset);
    return reinterpret_cast<const uint8_t*>(data_) + offset;
  }
  // Like Buffered, for a reader that takes up to wanted bytes at a time where they are: where
  // the stream reads through windows (of at least twice that) and fewer are left in this one
  // while the file goes on after it, the window first moves on to the position. moves is set
  // when the window ends before the file does and would move on so again.
  const uint8_t* BufferedAhead(size_t wanted, size_t& count, bool& moves);
  int64_t Size();
  int64_t Position() const { return position_; }
  // The file as it was opened, for messages about it.
  const std::string& Name() const { return name_; }
  // Moving past the end is allowed; the next read then fails.
  void Seek(int64_t position) { position_ = position; }

  // Writes the stream error line, with the file and the reason where the target explains
  // errors, and ends the program.
  [[noreturn]] void Error(int code, int info);

 private:
  // Fills the buffer from the file at position_; false at the end of the file.
  bool Fill();
  // Maps the window that holds the position; false when that is not possible.
  bool MapWindow();
  void Unmap();
  const uint8_t* ViewUnbuffered(size_t count);

  FileSystem& fs_;
  Console& console_;
  std::string name_;  // as opened, for the error messages
  std::unique_ptr<ReadFile> file_;
  size_t buffer_size_;
  size_t window_size_;
  std::vector<char> buffer_;      // allocated by the first read
  const char* data_ = nullptr;    // the bytes from buffer_start_ on: buffer_ or a mapped window
  const char* window_ = nullptr;  // the mapped window, null when reading into buffer_
  std::vector<uint8_t> scratch_;  // for views longer than the buffer
  int64_t buffer_start_ = 0;      // file offset of buffer_[0]
  size_t buffer_length_ = 0;
  int64_t position_ = 0;
  int64_t size_ = -1;  // queried once
};

}  // namespace talvek

#endif  // TALVEK_BASE_DATA_STREAM_H_

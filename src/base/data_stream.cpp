#include "base/data_stream.h"

#include <algorithm>
#include <cstring>

#include "base/program_exit.h"

namespace talvek {

std::string StreamErrorLine(int code, int info) {
  return "Error in stream. Code: " + std::to_string(code) + " Info: " + std::to_string(info);
}

DataStream::DataStream(FileSystem& fs, Console& console, const std::string& name,
                       size_t buffer_size, size_t window_size)
    : fs_(fs),
      console_(console),
      name_(name),
      buffer_size_(buffer_size),
      window_size_(window_size) {
  int error = 0;
  file_ = fs.OpenRead(name, error);
  if (!file_) Error(kStreamInitError, error);
}

DataStream::~DataStream() {
  Unmap();
}

void DataStream::Unmap() {
  if (window_ != nullptr) file_->Unmap(window_, buffer_length_);
  window_ = nullptr;
}

bool DataStream::MapWindow() {
  int64_t size = 0;
  // Past the end the read finds the end, or the error, as it does without windows.
  if (window_size_ == 0 || position_ < 0 || file_->Size(size) != 0 || position_ >= size) {
    return false;
  }
  const int64_t start = position_ - position_ % kWindowAlignment;
  const size_t length = static_cast<size_t>(std::min<int64_t>(size - start, window_size_));
  window_ = file_->Map(start, length);
  if (window_ == nullptr) return false;
  data_ = window_;
  buffer_start_ = start;
  buffer_length_ = length;
  return true;
}

void DataStream::Error(int code, int info) {
  const std::string reason =
      code == kStreamReadError ? std::string(kEndOfFileReason) : fs_.ErrorText(info);
  Fatal(console_, StreamErrorLine(code, info), {name_, reason}, kExitIoError);
}

const uint8_t* DataStream::BufferedAhead(size_t wanted, size_t& count, bool& moves) {
  const uint8_t* bytes = Buffered(count);
  // A window shorter than the others reached the end of the file when it was mapped.
  const auto movable = [&] {
    return window_ != nullptr && buffer_length_ == window_size_ && window_size_ / 2 >= wanted;
  };
  moves = movable();
  if (moves && count < wanted) {
    Fill();
    bytes = Buffered(count);
    moves = movable();
  }
  return bytes;
}

int64_t DataStream::Size() {
  if (size_ < 0) {
    const int error = file_->Size(size_);
    if (error != 0) Error(kStreamAccessError, error);
  }
  return size_;
}

bool DataStream::Fill() {
  Unmap();
  if (MapWindow()) return true;
  if (buffer_.empty()) buffer_.resize(buffer_size_);
  data_ = buffer_.data();
  size_t got = 0;
  const int error = file_->ReadAt(position_, buffer_.data(), buffer_.size(), got);
  if (error != 0) Error(kStreamAccessError, error);
  buffer_start_ = position_;
  buffer_length_ = got;
  return got > 0;
}

void DataStream::Read(void* destination, size_t count) {
  auto* out = static_cast<char*>(destination);
  while (count > 0) {
    const int64_t offset = position_ - buffer_start_;
    if (offset < 0 || offset >= static_cast<int64_t>(buffer_length_)) {
      if (!Fill()) Error(kStreamReadError, 0);
      continue;
    }
    const size_t available = buffer_length_ - static_cast<size_t>(offset);
    const size_t n = count < available ? count : available;
    std::memcpy(out, data_ + offset, n);
    out += n;
    count -= n;
    position_ += static_cast<int64_t>(n);
  }
}

const uint8_t* DataStream::ViewUnbuffered(size_t count) {
  if (count <= std::max(buffer_size_, window_size_)) {
    // The buffer, or the window, then starts at the position or a little before it.
    const bool filled = Fill();
    size_t available = 0;
    const uint8_t* bytes = Buffered(available);
    if (filled && count <= available) {
      position_ += static_cast<int64_t>(count);
      return bytes;
    }
    if (window_ == nullptr && count <= buffer_size_) Error(kStreamReadError, 0);
  }
  // Longer than the buffer, or across the end of a window.
  scratch_.resize(count);
  Read(scratch_.data(), count);
  return scratch_.data();
}

}  // namespace talvek

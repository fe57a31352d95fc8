#include "driver/data_stream.h"

#include <cstring>

#include "driver/program_exit.h"

namespace talvek {

DataStream::DataStream(FileSystem& fs, Console& console, const std::string& name,
                       size_t buffer_size)
    : console_(console), buffer_size_(buffer_size) {
  int error = 0;
  file_ = fs.OpenRead(name, error);
  if (!file_) Error(kStreamInitError, error);
}

DataStream::~DataStream() = default;

void DataStream::Error(int code, int info) {
  status_ = code;
  error_info_ = info;
  if (code == 0) return;
  Fatal(console_,
        "Error in stream. Code: " + std::to_string(code) + " Info: " + std::to_string(info),
        kExitIoError);
}

int64_t DataStream::Size() {
  if (size_ < 0) {
    const int error = file_->Size(size_);
    if (error != 0) Error(kStreamAccessError, error);
  }
  return size_;
}

bool DataStream::Fill() {
  if (buffer_.empty()) buffer_.resize(buffer_size_);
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
    std::memcpy(out, buffer_.data() + offset, n);
    out += n;
    count -= n;
    position_ += static_cast<int64_t>(n);
  }
}

const uint8_t* DataStream::ViewUnbuffered(size_t count) {
  if (count > buffer_size_) {
    scratch_.resize(count);
    Read(scratch_.data(), count);
    return scratch_.data();
  }
  Fill();
  if (buffer_length_ < count) Error(kStreamReadError, 0);
  position_ += static_cast<int64_t>(count);
  return reinterpret_cast<const uint8_t*>(buffer_.data());
}

}  // namespace talvek

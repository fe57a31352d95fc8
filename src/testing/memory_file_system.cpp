#include "testing/memory_file_system.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>

namespace talvek {
namespace {

class MemoryReadFile : public ReadFile {
 public:
  MemoryReadFile(const std::string& bytes, const MemoryFileSystem& fs) : bytes_(bytes), fs_(fs) {}
  int Size(int64_t& size) override {
    if (fs_.data_size_error != 0) return fs_.data_size_error;
    size = static_cast<int64_t>(bytes_.size());
    return 0;
  }
  // A copy of its own, so that a view used after its unmapping is caught by the address
  // sanitizer.
  const char* Map(int64_t offset, size_t count) override {
    if (!fs_.mappable || offset + count > bytes_.size()) return nullptr;
    ++fs_.maps;
    char* view = new char[count];
    bytes_.copy(view, count, static_cast<size_t>(offset));
    return view;
  }
  void Unmap(const char* view, size_t /*count*/) override { delete[] view; }
  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    got = 0;
    if (fs_.read_error_at >= 0 && offset + static_cast<int64_t>(count) > fs_.read_error_at) {
      return fs_.read_error;
    }
    if (offset >= static_cast<int64_t>(bytes_.size())) return 0;
    got = std::min(count, bytes_.size() - static_cast<size_t>(offset));
    bytes_.copy(buffer, got, static_cast<size_t>(offset));
    return 0;
  }

 private:
  const std::string& bytes_;
  const MemoryFileSystem& fs_;
};

class MemoryReportFile : public ReportFile {
 public:
  MemoryReportFile(std::string& bytes, const MemoryFileSystem& fs) : bytes_(&bytes), fs_(fs) {}
  // A replacement writes bytes of its own and puts them in place when it is closed.
  MemoryReportFile(std::map<std::string, std::string>& files, std::string name,
                   const MemoryFileSystem& fs)
      : bytes_(&own_), fs_(fs), files_(&files), name_(std::move(name)) {}
  bool IsRegular() const override { return true; }
  int Size(int64_t& size) override {
    size = static_cast<int64_t>(bytes_->size());
    return fs_.size_error;
  }
  int ReadAt(int64_t offset, char* buffer, size_t count, size_t& got) override {
    got = offset < static_cast<int64_t>(bytes_->size())
              ? bytes_->copy(buffer, count, static_cast<size_t>(offset))
              : 0;
    return 0;
  }
  int Write(std::string_view text) override {
    if (fs_.write_limit >= 0 &&
        static_cast<int64_t>(bytes_->size() + text.size()) > fs_.write_limit) {
      // A full disk takes what fits, then fails.
      const auto room = static_cast<size_t>(
          std::max<int64_t>(0, fs_.write_limit - static_cast<int64_t>(bytes_->size())));
      *bytes_ += text.substr(0, room);
      return fs_.write_error;
    }
    *bytes_ += text;
    return 0;
  }
  int Truncate(int64_t length) override {
    bytes_->resize(static_cast<size_t>(length));
    return 0;
  }
  int Close() override {
    if (fs_.close_error != 0) return fs_.close_error;
    if (files_ != nullptr) (*files_)[name_] = own_;
    files_ = nullptr;
    return 0;
  }

 private:
  std::string own_;
  std::string* bytes_;
  const MemoryFileSystem& fs_;
  std::map<std::string, std::string>* files_ = nullptr;  // where a replacement goes
  std::string name_;
};

}  // namespace

std::string MemoryFileSystem::Full(const std::string& path) const {
  std::string full = !path.empty() && path[0] == '/' ? path : current_directory + "/" + path;
  if (fold_case) {
    for (char& c : full) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return full;
}

std::map<std::string, std::string>::iterator MemoryFileSystem::Find(const std::string& path) {
  const std::string full = Full(path);
  auto exact = files.find(full);
  if (exact != files.end()) return exact;
  const size_t slash = full.rfind('/');
  const std::string dir = full.substr(0, slash + 1);
  const std::string name = full.substr(slash + 1);
  if (name.empty()) return files.end();
  const auto same = [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
  };
  for (auto it = files.lower_bound(dir); it != files.end() && it->first.starts_with(dir); ++it) {
    const std::string_view entry = std::string_view(it->first).substr(dir.size());
    if (std::equal(entry.begin(), entry.end(), name.begin(), name.end(), same)) return it;
  }
  return files.end();
}

bool MemoryFileSystem::Identify(const std::string& path, FileId& id) {
  std::string full = Full(path);
  while (full.size() > 1 && (full.back() == '/' || full.back() == '\\')) full.pop_back();
  const auto file = Find(full);
  if (file != files.end()) {
    id = {1, std::hash<std::string>{}(file->first)};
    return true;
  }
  const uint64_t index = std::hash<std::string>{}(full);
  if (directories.count(full) != 0) {
    id = {2, index};
    return true;
  }
  for (const char separator : {'/', '\\'}) {
    const std::string folder = full + separator;
    const auto it = files.lower_bound(folder);
    if (it != files.end() && it->first.compare(0, folder.size(), folder) == 0) {
      id = {2, index};
      return true;
    }
  }
  return false;
}

bool MemoryFileSystem::IsDirectory(const std::string& path) {
  std::string dir = Full(path);
  if (dir.empty() || dir.back() != '/') dir += '/';
  if (dir == "/" || directories.count(dir.substr(0, dir.size() - 1)) != 0) return true;
  const auto it = files.lower_bound(dir);
  return it != files.end() && it->first.compare(0, dir.size(), dir) == 0;
}

std::string MemoryFileSystem::ErrorText(int error) {
  return std::strerror(error);
}

std::unique_ptr<ReadFile> MemoryFileSystem::OpenRead(const std::string& path, int& error) {
  const auto it = Find(path);
  if (it == files.end()) {
    error = IsDirectory(path) ? EISDIR : ENOENT;
    return nullptr;
  }
  return std::make_unique<MemoryReadFile>(it->second, *this);
}

std::unique_ptr<ReportFile> MemoryFileSystem::OpenAppend(const std::string& path, int& error) {
  const std::string full = Full(path);
  if (IsDirectory(full)) {
    error = EISDIR;
    return nullptr;
  }
  if (open_report_error != 0 && files.count(full) != 0) {
    error = open_report_error;
    return nullptr;
  }
  return std::make_unique<MemoryReportFile>(files[full], *this);
}

std::unique_ptr<ReportFile> MemoryFileSystem::Replace(const std::string& path, int& error) {
  const std::string full = Full(path);
  if (IsDirectory(full)) {
    error = EISDIR;
    return nullptr;
  }
  if (open_report_error != 0 && files.count(full) != 0) {
    error = open_report_error;
    return nullptr;
  }
  return std::make_unique<MemoryReportFile>(files, full, *this);
}

int MemoryFileSystem::PublishNew(const std::string& dir, std::string_view bytes,
                                 const std::function<std::string(unsigned)>& candidate,
                                 std::string& name) {
  if (write_limit >= 0 && static_cast<int64_t>(bytes.size()) > write_limit) return write_error;
  if (close_error != 0) return close_error;
  if (!IsDirectory(dir)) return ENOENT;
  std::string folder = Full(dir);
  if (folder.back() != '/') folder += '/';
  const auto taken = [&](const std::string& path) {
    return std::any_of(files.begin(), files.end(), [&](const auto& file) {
      return file.first.size() == path.size() &&
             std::equal(path.begin(), path.end(), file.first.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
             });
    });
  };
  for (unsigned n = 0; n < kPublishAttempts; ++n) {
    name = candidate(n);
    const std::string path = Full(folder + name);
    if (taken(path)) continue;
    files[path] = std::string(bytes);
    return 0;
  }
  return EEXIST;
}

}  // namespace talvek

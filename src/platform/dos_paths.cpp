#include "platform/dos_paths.h"

#include <utility>

namespace talvek {
namespace {

std::string Slashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

class DosPathFileSystem : public FileSystem {
 public:
  DosPathFileSystem(std::unique_ptr<FileSystem> host, DirectoryMatcher match)
      : host_(std::move(host)), match_(std::move(match)) {}

  bool IsFile(const std::string& path) override {
    const std::optional<std::string> resolved = Resolve(path);
    return resolved && host_->IsFile(*resolved);
  }
  std::unique_ptr<ReadFile> OpenRead(const std::string& path, int& error) override {
    return host_->OpenRead(ReadName(path), error);
  }
  bool Identify(const std::string& path, FileId& id) override {
    return host_->Identify(ReadName(path), id);
  }
  std::string CurrentDirectory() override { return host_->CurrentDirectory(); }
  // Directories, and the reports, are taken as the user names them.
  bool IsDirectory(const std::string& path) override { return host_->IsDirectory(Slashes(path)); }
  std::string ErrorText(int error) override { return host_->ErrorText(error); }
  std::unique_ptr<ReportFile> OpenAppend(const std::string& path, int& error) override {
    return host_->OpenAppend(Slashes(path), error);
  }
  std::unique_ptr<ReportFile> Replace(const std::string& path, int& error) override {
    return host_->Replace(Slashes(path), error);
  }
  int PublishNew(const std::string& dir, std::string_view bytes,
                 const std::function<std::string(unsigned)>& candidate,
                 std::string& name) override {
    return host_->PublishNew(Slashes(dir), bytes, candidate, name);
  }

 private:
  // The path with each directory replaced by the one that matches it; nullopt when one is
  // missing or the path names no file.
  std::optional<std::string> Resolve(const std::string& path) const {
    const std::string host = Slashes(path);
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos) return host.empty() ? std::nullopt : std::optional(host);
    if (slash + 1 == host.size()) return std::nullopt;
    const std::optional<std::string> dir = ResolveDirectories(host.substr(0, slash + 1), match_);
    if (!dir) return std::nullopt;
    return *dir + host.substr(slash + 1);
  }

  // What a file is read under: the data file that matches, otherwise the path as given.
  std::string ReadName(const std::string& path) const {
    const std::optional<std::string> resolved = Resolve(path);
    return resolved && host_->IsFile(*resolved) ? *resolved : Slashes(path);
  }

  std::unique_ptr<FileSystem> host_;
  DirectoryMatcher match_;
};

}  // namespace

std::optional<std::string> ResolveDirectories(const std::string& dir,
                                              const DirectoryMatcher& match) {
  std::string result = !dir.empty() && dir[0] == '/' ? "/" : "";
  size_t begin = 0;
  while (begin < dir.size()) {
    size_t end = dir.find('/', begin);
    if (end == std::string::npos) end = dir.size();
    const std::string part = dir.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) result += part + "/";
      continue;
    }
    const std::optional<std::string> found = match(result, part);
    if (!found) return std::nullopt;
    result = *found + "/";
  }
  return result;
}

std::unique_ptr<FileSystem> MakeDosPathFileSystem(std::unique_ptr<FileSystem> host,
                                                  DirectoryMatcher match) {
  return std::make_unique<DosPathFileSystem>(std::move(host), std::move(match));
}

}  // namespace talvek

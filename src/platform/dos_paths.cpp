#include "platform/dos_paths.h"

#include "base/target_traits.h"

namespace talvek {

bool EmulatesDosPaths() {
  return Traits().path_separator != '/';
}

std::string HostPath(const std::string& path) {
  if (!EmulatesDosPaths()) return path;
  std::string result = path;
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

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

}  // namespace talvek

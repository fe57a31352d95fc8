// Paths as a DOS-like target writes them, for a build with such a target's traits that runs on
// a POSIX host so that its traits can be tested on real files: "\" separates directories and
// every component matches its entry in any letter case.
#ifndef TALVEK_PLATFORM_DOS_PATHS_H_
#define TALVEK_PLATFORM_DOS_PATHS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/file_system.h"

namespace talvek {

// The entry of a directory ("" for the current one) whose name equals name, ignoring case,
// as a path; nullopt when there is none.
using DirectoryMatcher =
    std::function<std::optional<std::string>(const std::string& dir, const std::string& name)>;

// The directory path (components separated by "/", ending in "/") with each component
// replaced by the directory that match finds for it; "." and ".." are kept.
std::optional<std::string> ResolveDirectories(const std::string& dir,
                                              const DirectoryMatcher& match);

// The host's file system, given paths in which "\" separates directories too, and whose
// directories match in any letter case as match finds them. The host itself matches the last
// component of a data file's name.
std::unique_ptr<FileSystem> MakeDosPathFileSystem(std::unique_ptr<FileSystem> host,
                                                  DirectoryMatcher match);

}  // namespace talvek

#endif  // TALVEK_PLATFORM_DOS_PATHS_H_

// What the program takes from the operating system.
#ifndef TALVEK_BASE_PLATFORM_H_
#define TALVEK_BASE_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/console.h"
#include "base/dos_services.h"
#include "base/environment.h"
#include "base/file_system.h"

namespace talvek {

struct Platform {
  std::vector<std::string> args;  // the parameters, without the program name
  Console& console;
  FileSystem& fs;
  const Clock& clock;
  DosServices& dos;
  const Environment& env;
};

// The host's own services; one implementation per operating system.
class HostPlatform {
 public:
  virtual ~HostPlatform() = default;
  virtual Platform& platform() = 0;
};
std::unique_ptr<HostPlatform> MakeHostPlatform(int argc, char** argv);
std::unique_ptr<FileSystem> MakeHostFileSystem();

// For the tools that write files of their own. EACCES when the way to path leads through a
// symbolic link that the report is never written through (one in a sticky, world-writable
// directory that neither the user nor the directory's owner owns); otherwise 0.
int RefusedLinkError(const std::string& path);
// Creates an empty file that is not there yet, never through a link at its name; the
// system's error otherwise. In a sticky directory nobody else can then put a link in its place.
int CreateNewFile(const std::string& path);

// Tells the allocator that blocks of a megabyte or so are made and dropped in turn, so that it
// keeps them in its heap, where a freed block's pages serve the next one, instead of mapping
// each anew and taking every page again. Nothing where the allocator has no such setting.
void ReuseFreedBlocks();

}  // namespace talvek

#endif  // TALVEK_BASE_PLATFORM_H_

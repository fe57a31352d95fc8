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

}  // namespace talvek

#endif  // TALVEK_BASE_PLATFORM_H_

#include <cstdio>
#include <new>

#include "base/platform.h"
#include "base/program_exit.h"
#include "driver/stat_app.h"

int main(int argc, char** argv) {
  std::unique_ptr<talvek::HostPlatform> host;
  try {
    host = talvek::MakeHostPlatform(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("Not enought memory.\r\n", stdout);
    return talvek::kExitNoMemory;
  }
  return talvek::RunProgram(host->platform());
}

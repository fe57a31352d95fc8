#include <cstdio>
#include <new>

#include "base/platform.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "driver/stat_app.h"

int main(int argc, char** argv) {
  std::unique_ptr<talvek::HostPlatform> host;
  try {
    host = talvek::MakeHostPlatform(argc, argv);
  } catch (const std::bad_alloc&) {
    // Nothing more may be allocated here.
    const talvek::TargetTraits& traits = talvek::Traits();
    std::FILE* stream = traits.messages_to_stderr ? stderr : stdout;
    std::fputs("Not enought memory.", stream);
    std::fwrite(traits.console_line_end.data(), 1, traits.console_line_end.size(), stream);
    return talvek::kExitNoMemory;
  }
  return talvek::RunProgram(host->platform(), talvek::TablesAtEnd::kLeftToExit);
}

#include "testing/in_process_run.h"

#include "driver/stat_app.h"

namespace talvek {

InProcessRun::InProcessRun(std::vector<std::string> args, CivilDate today)
    : fs(MakeHostFileSystem()), clock(today), platform{std::move(args), console, *fs,
                                                       clock,           dos,     env} {}

int InProcessRun::Run() {
  return RunProgram(platform);
}

}  // namespace talvek

#include "driver/stat_app.h"

#include <array>
#include <new>
#include <string_view>

#include "allfix/file_layout.h"
#include "allfix/history_reader.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/day_number.h"
#include "calendar/text_utils.h"
#include "driver/build_info.h"
#include "driver/report_document.h"
#include "driver/report_output.h"

namespace talvek {
namespace {

constexpr std::array<std::string_view, 19> kUsage = {
    "TALVEK [/D...] [/P...] [/O] [OutputFileName]",
    "",
    "  /D - Date interval:",
    "       All               - Full statistic (default)",
    "       CW                - Current week",
    "       PW                - Previous week",
    "       CM                - Current month",
    "       PM                - Previous month",
    "       CY                - Current year",
    "       PY                - Previous year",
    "       dd-mm-yy,DD-MM-YY - Start date dd-mm-yy, Stop date DD-MM-YY",
    "     Example: /D14-10-1994,31-10-1994",
    "",
    "  /O - owerwrite statistic file",
    "",
    "  /P - Path for search statistics files",
    "     Example: /PE:\\ALLFIX",
    "",
    "  OutputFileName - name file for store statistic, default - screen",
};

}  // namespace

void StatApp::Banner() {
  platform_.console.WriteLine("TALVEK v." + std::string(Traits().version_tag) + " " +
                              std::string(Attribution()));
}

void StatApp::Usage() {
  for (std::string_view line : kUsage) platform_.console.WriteLine(line);
}

void StatApp::ParseCommandLine() {
  const CommandLineContext context{platform_.args,  platform_.env,     platform_.fs,
                                   platform_.clock, platform_.console, [this] { Usage(); }};
  talvek::ParseCommandLine(context, Options);
}

void StatApp::ReadHistory(DataStream& stream) {
  const HistoryInput input{platform_.fs, platform_.console, *Options.search_path, Options.start,
                           Options.stop};
  talvek::ReadHistory(input, stream, *Areas, *Systems);
}

void StatApp::Run() {
  Banner();
  ParseCommandLine();
  {
    DataStream areas(platform_.fs, platform_.console,
                     *Options.search_path + std::string(kAreaListFile.opened_as));
    Areas = AreaTable::Load(areas, platform_.console);
  }
  {
    DataStream history(platform_.fs, platform_.console,
                       *Options.search_path + std::string(kHistoryFile.opened_as));
    Systems = std::make_unique<SystemTable>();
    ReadHistory(history);
  }
  Report();
}

void StatApp::Report() {
  const std::string document = ComposeReport(Options.start, Options.stop, *Areas, *Systems);
  WriteReportOutput(platform_.fs, platform_.console, *Options.output_name, Options.overwrite,
                    *Options.search_path, document);
}

int RunProgram(Platform& platform) {
  int code = kExitOk;
  try {
    InitCountryCase(platform.dos);
    auto app = std::make_unique<StatApp>(platform);
    app->Run();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const std::bad_alloc&) {
    platform.console.WriteLine("Not enought memory.");
    code = kExitNoMemory;
  }
  platform.console.Flush();
  return code;
}

}  // namespace talvek

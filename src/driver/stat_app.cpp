#include "driver/stat_app.h"

#include <new>
#include <string_view>

#include "allfix/file_layout.h"
#include "allfix/history_reader.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/day_number.h"
#include "calendar/text_utils.h"
#include "driver/help_text.h"
#include "driver/option_table.h"
#include "driver/report_document.h"
#include "driver/report_output.h"

namespace talvek {
void StatApp::Banner() {
  platform_.console.Banner(BannerLine());
}

void StatApp::Usage(bool asked) {
  Console& console = platform_.console;
  for (std::string_view line : UsageLines()) {
    if (asked) {
      console.OutputLine(line);
    } else {
      console.MessageLine(line);
    }
  }
}

void StatApp::Help() {
  for (std::string_view line : HelpLines(Traits().help_style)) {
    platform_.console.OutputLine(line);
  }
}

void StatApp::ParseCommandLine() {
  Console& console = platform_.console;
  const ParameterResult parameters =
      ReadParameters(platform_.args, platform_.clock, platform_.fs, Options);
  // The help, and the version, stand alone on standard output; every other run begins with
  // the banner.
  switch (parameters.stop) {
    case ParameterStop::kHelp:
      Help();
      EndProgram(kExitOk);
    case ParameterStop::kVersion:
      console.OutputLine(BannerLine());
      EndProgram(kExitOk);
    default:
      break;
  }
  console.SetVerbosity(Options.verbosity);
  Banner();
  switch (parameters.stop) {
    case ParameterStop::kUsage:
      Usage(true);
      EndProgram(kExitOk);
    case ParameterStop::kError:
      // The DOS-era programs show their usage text first; today the error stands alone, with
      // where to find more.
      if (!TodaysCommandLine()) Usage(false);
      console.MessageLine(parameters.message);
      if (TodaysCommandLine()) console.MessageLine(kHelpHint);
      EndProgram(kExitBadInput);
    default:
      break;
  }
  CompleteOptions(platform_.env, platform_.fs, console, Options);
}

void StatApp::ReadHistory(DataStream& stream) {
  const HistoryInput input{platform_.fs, platform_.console, *Options.search_path, Options.start,
                           Options.stop};
  talvek::ReadHistory(input, stream, *Areas, *Systems);
}

void StatApp::Run() {
  ParseCommandLine();  // with the banner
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
  const std::string document =
      Options.json ? ComposeJsonReport(Options.start, Options.stop, Options.interval_text, *Areas,
                                       *Systems, platform_.clock.UtcNow())
                   : ComposeReport(Options.start, Options.stop, *Areas, *Systems);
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
    platform.console.MessageLine("Not enought memory.");
    code = kExitNoMemory;
  }
  platform.console.Flush();
  return code;
}

}  // namespace talvek

#include "driver/stat_app.h"

#include <new>
#include <string_view>

#include "allfix/file_layout.h"
#include "allfix/history_reader.h"
#include "base/platform.h"
#include "base/program_exit.h"
#include "base/target_traits.h"
#include "calendar/day_number.h"
#include "calendar/text_utils.h"
#include "driver/build_info.h"
#include "driver/help_text.h"
#include "driver/option_table.h"
#include "driver/report_output.h"
#include "driver/report_post.h"
#include "report/report_format.h"
#include "report/report_model.h"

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
  ParameterResult parameters =
      ReadParameters(platform_.args, platform_.clock, platform_.fs, Options);
  if (parameters.stop == ParameterStop::kNone) {
    std::string post_error;
    Post = CheckPostOptions(Options.post, platform_.env, platform_.fs, post_error);
    if (!post_error.empty()) {
      parameters = {ParameterStop::kError, "", "Error post option: " + post_error};
    }
  }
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

std::unique_ptr<DataStream> StatApp::OpenDataFile(const DataFileName& file) {
  return std::make_unique<DataStream>(platform_.fs, platform_.console,
                                      *Options.search_path + std::string(file.opened_as));
}

void StatApp::ReadHistory(DataStream& stream, int64_t count) {
  const ReportRequest request = Request();
  const TableCounter tables(*Areas, *Systems, platform_.console);
  if (request.choices.Sections().Has(SectionId::kLinks)) {
    // The scan's batches for the links and then the model's arrays, each a megabyte or so, come
    // and go in turn; the run without them has nothing to reuse, and a larger heap costs it time.
    ReuseFreedBlocks();
    Links = std::make_unique<LinkTable>();
    talvek::ReadHistory(stream, count, request.interval, platform_.console, tables, *Links);
  } else {
    talvek::ReadHistory(stream, count, request.interval, platform_.console, tables);
  }
}

void StatApp::Run() {
  ParseCommandLine();  // with the banner
  {
    const auto areas = OpenDataFile(kAreaListFile);
    Areas = AreaTable::Load(*areas, platform_.console);
  }
  {
    const auto history = OpenDataFile(kHistoryFile);
    // Only its size counts.
    const int64_t count = OpenDataFile(kHistoryIndexFile)->Size() / kIndexEntrySize;
    Systems = std::make_unique<SystemTable>();
    ReadHistory(*history, count);
  }
  Report();
}

void StatApp::Report() {
  const ReportRequest request = Request();
  const ProgramInfo program{Traits().version_tag, BuildTime(), Attribution(),
                            platform_.clock.UtcNow()};
  const ReportModel model = BuildReportModel(request, program, *Areas, *Systems, Links.get());
  // Only a report that is posted too is held whole; the others are written as they are
  // composed.
  if (!Post) {
    WriteReportOutput(platform_.fs, platform_.console, *Options.output_name, Options.overwrite,
                      *Options.search_path,
                      [&](DocumentSink& sink) { FormatReport(request.format, model, sink); });
    return;
  }
  const std::string document = FormatReport(request.format, model);
  WriteReportOutput(platform_.fs, platform_.console, *Options.output_name, Options.overwrite,
                    *Options.search_path, document);
  // The packet last, and always the text, which is what an echo's readers read.
  PostReport(
      platform_.fs, platform_.console, platform_.clock, *Post, Options.start, Options.stop,
      request.format == ReportFormat::kText ? document : FormatReport(ReportFormat::kText, model));
}

ReportRequest StatApp::Request() const {
  ReportRequest request;
  request.interval = {Options.start, Options.stop};
  request.interval_text = Options.interval_text;
  request.format = Options.json ? ReportFormat::kJson : ReportFormat::kText;
  request.choices = Options.choices;
  return request;
}

namespace {
// Still reachable, so that a leak checker sees nothing lost.
StatApp* left_to_exit = nullptr;
}  // namespace

int RunProgram(Platform& platform, TablesAtEnd at_end) {
  int code = kExitOk;
  try {
    InitCountryCase(platform.dos);
    auto app = std::make_unique<StatApp>(platform);
    app->Run();
    if (at_end == TablesAtEnd::kLeftToExit) left_to_exit = app.release();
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

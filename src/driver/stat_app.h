// The application object: the run options, the two tables, and the run sequence.
#ifndef TALVEK_DRIVER_STAT_APP_H_
#define TALVEK_DRIVER_STAT_APP_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "allfix/area_table.h"
#include "allfix/file_layout.h"
#include "allfix/link_table.h"
#include "allfix/system_table.h"
#include "base/data_stream.h"
#include "base/platform.h"
#include "driver/command_line.h"
#include "report/report_request.h"

namespace talvek {

class StatApp {
 public:
  explicit StatApp(Platform& platform) : platform_(platform) {}
  StatApp(const StatApp&) = delete;
  StatApp& operator=(const StatApp&) = delete;

  void Banner();
  // To standard output when it was asked for, otherwise with the messages.
  void Usage(bool asked);
  void Help();
  // Writes the banner first, unless the parameters ask for the help or the version.
  void ParseCommandLine();
  // Every data file is opened here, below the data directory.
  std::unique_ptr<DataStream> OpenDataFile(const DataFileName& file);
  void ReadHistory(DataStream& stream, int64_t count);
  void Run();
  void Report();
  // What the options ask of the report.
  ReportRequest Request() const;

  // Declared so that they are released in the order Links, Systems, options, Areas.
  std::unique_ptr<AreaTable> Areas;
  RunOptions Options;
  std::optional<PostRequest> Post;  // checked from the post options
  std::unique_ptr<SystemTable> Systems;
  std::unique_ptr<LinkTable> Links;  // only when the report shows the links

 private:
  Platform& platform_;
};

// What becomes of the tables after a run that ends well.
enum class TablesAtEnd {
  kFreed,
  // Left to the process's exit, which takes their memory back at once: freeing a hub's tables
  // piece by piece took 2 to 4 ms of a run with the links. Only for a run that ends the process.
  kLeftToExit,
};

// The main routine: start-up, the run, and the exit code.
int RunProgram(Platform& platform, TablesAtEnd at_end = TablesAtEnd::kFreed);

}  // namespace talvek

#endif  // TALVEK_DRIVER_STAT_APP_H_

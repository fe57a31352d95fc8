// The report as the writers of every format take it: the header, then the sections in their
// order, each built once from the tables. A writer lays them out and computes nothing.
#ifndef TALVEK_REPORT_REPORT_MODEL_H_
#define TALVEK_REPORT_REPORT_MODEL_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "allfix/area_table.h"
#include "allfix/link_table.h"
#include "allfix/system_table.h"
#include "base/clock.h"
#include "calendar/day_interval.h"
#include "report/link_rows.h"
#include "report/report_choices.h"
#include "report/report_request.h"
#include "report/report_rows.h"

namespace talvek {

// The program that made the report, as the build knows it.
struct ProgramInfo {
  std::string_view version;      // the target's tag
  std::string_view build_time;   // "dd-mm-yyyy hh:mm:ss", UTC
  std::string_view attribution;  // the copyright line's holder
  CivilTime made{};              // when this report was made, UTC
};

// The known areas, or those that only the history names.
struct AreaSection {
  bool unknown = false;
  bool any_unknown = false;      // the history named some area the list lacks
  std::optional<AreaRows> rows;  // none when no such area has traffic
};

struct NoTrafficSection {
  std::vector<NoTrafficRow> rows;
};

struct SystemSection {
  std::optional<SystemRows> rows;  // none when no system has traffic
};

// Each system's traffic per file echo, in the order of the systems table.
// Its blocks are those shown, each with the rows shown first among its rows.
struct LinkSection {
  LinkRows rows;
  int64_t left_out_systems = 0;  // the blocks after the first N, when only N are shown
  int64_t pairs = 0;             // the rows of every block, those left out too
  int64_t left_out_pairs = 0;    // the rows of the blocks left out and left out of blocks
  Flow totals;                   // of every row
};

using ReportSection = std::variant<AreaSection, NoTrafficSection, SystemSection, LinkSection>;

struct ReportModel {
  ProgramInfo program;
  DayInterval interval;
  std::optional<std::string> interval_text;  // as typed; none for the default
  std::vector<ReportSection> sections;       // the chosen ones
  SizeUnits units = SizeUnits::kKilobytes;
  bool cut = false;  // a top was asked for: the tables tell the rows they left out
  // The tables' sizes, for the room a writer reserves.
  size_t area_count = 0;
  size_t system_count = 0;
};

// The names in the rows are those of the area table, which must outlive the model, as the links
// table must when the request asks for the links section (it is needed only then).
ReportModel BuildReportModel(const ReportRequest& request, const ProgramInfo& program,
                             const AreaTable& areas, const SystemTable& systems,
                             const LinkTable* links = nullptr);

}  // namespace talvek

#endif  // TALVEK_REPORT_REPORT_MODEL_H_

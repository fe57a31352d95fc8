#include "report/report_model.h"

namespace talvek {

ReportModel BuildReportModel(const ReportRequest& request, const ProgramInfo& program,
                             const AreaTable& areas, const SystemTable& systems) {
  ReportModel model;
  model.program = program;
  model.interval = request.interval;
  model.interval_text = request.interval_text;
  model.area_count = areas.Count();
  model.system_count = systems.Count();
  model.sections.reserve(4);
  model.sections.emplace_back(AreaSection{false, areas.HasUnknown, AreaRowsOf(areas, false)});
  model.sections.emplace_back(AreaSection{true, areas.HasUnknown, AreaRowsOf(areas, true)});
  model.sections.emplace_back(NoTrafficSection{NoTrafficRowsOf(areas)});
  model.sections.emplace_back(SystemSection{SystemRowsOf(systems)});
  return model;
}

}  // namespace talvek

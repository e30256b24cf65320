// The four file listings as report definitions.
#pragma once

#include "reports/report_frame.h"

namespace kel::reports {

const ReportDef& swcatl_report();
const ReportDef& swpubl_report();
const ReportDef& swregl_report();
const ReportDef& swusel_report();

}  // namespace kel::reports

// The four file listings as report definitions.
#pragma once

#include "reports/report_frame.h"

namespace kel::reports {

const ReportDef& swcatl_report();
const ReportDef& swpubl_report();
const ReportDef& swregl_report();
const ReportDef& swusel_report();

// The licence text of a REG:LICENSE code; blank for a code outside the table.
std::string_view license_text(char code);

}  // namespace kel::reports

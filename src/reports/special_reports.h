// The seven special reports as report definitions (the procedures are in
// reports.h).
#pragma once

#include "reports/report_frame.h"

namespace kel::reports {

// Cross-reference reports: one file grouped by a related code.
const ReportDef& swregrc_report();  // Software by Categories
const ReportDef& swregrp_report();  // Software by Publishers
const ReportDef& swusers_report();  // System/Users by Software
const ReportDef& swuseru_report();  // Software by System/Users
// Support listings.
const ReportDef& swsupls_report();  // by software
const ReportDef& swsuplu_report();  // by system/user, within the limits of the run
// The valuation listing with its total.
const ReportDef& swregrv_report();

}  // namespace kel::reports

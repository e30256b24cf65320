#include "reports/catalogue.h"

#include "reports/listings.h"
#include "reports/reports.h"
#include "reports/special_reports.h"
#include "services/fixed_string.h"

namespace kel::reports {
namespace {

const CatalogueEntry kReports[] = {
    {"SWREGL", "Software", swregl_report, SWREGL},
    {"SWPUBL", "Publishers", swpubl_report, SWPUBL},
    {"SWUSEL", "System/Users", swusel_report, SWUSEL},
    {"SWCATL", "Categories", swcatl_report, SWCATL},
    {"SWSUPLS", "Software Support Listing by Software", swsupls_report, SWSUPLS},
    {"SWSUPLU", "Software Support Listing by System/Users", swsuplu_report, SWSUPLU, true},
    {"SWREGRP", "Software by Publishers", swregrp_report, SWREGRP},
    {"SWUSERU", "Software by System/Users", swuseru_report, SWUSERU},
    {"SWREGRC", "Software by Categories", swregrc_report, SWREGRC},
    {"SWUSERS", "System/Users by Software", swusers_report, SWUSERS},
    {"SWREGRV", "Software Valuation Listing", swregrv_report, SWREGRV},
};

}  // namespace

std::span<const CatalogueEntry, kReportCount> report_catalogue() { return kReports; }

const CatalogueEntry* find_report(std::string_view name) {
  const std::string wanted = upper(name);
  for (const CatalogueEntry& r : kReports)
    if (r.name == wanted) return &r;
  return nullptr;
}

}  // namespace kel::reports

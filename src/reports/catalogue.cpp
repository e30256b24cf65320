/*
 * Keeps one constant table of reports and finds a row in it by name. A row points to the functions
 * that define and run its report, so reading the table builds no definition. Callers get pointers
 * into the table itself, which lasts as long as the program.
 */
#include "reports/catalogue.h"

#include "reports/listings.h"
#include "reports/reports.h"
#include "reports/special_reports.h"
#include "services/fixed_string.h"

namespace kel::reports {
namespace {

using data::kCatFile, data::kPubFile, data::kRegFile, data::kUseFile, data::kSbsFile;

// The file set covers lookups too: SWUSERU walks the installations and looks up systems and
// packages, hence three files.
const CatalogueEntry kReports[] = {
    {"SWREGL", "Software", swregl_report, SWREGL, kRegFile | kPubFile | kCatFile},
    {"SWPUBL", "Publishers", swpubl_report, SWPUBL, kPubFile},
    {"SWUSEL", "System/Users", swusel_report, SWUSEL, kUseFile},
    {"SWCATL", "Categories", swcatl_report, SWCATL, kCatFile},
    {"SWSUPLS", "Software Support Listing by Software", swsupls_report, SWSUPLS, kRegFile | kPubFile},
    {"SWSUPLU", "Software Support Listing by System/Users", swsuplu_report, SWSUPLU,
     kSbsFile | kUseFile | kRegFile | kPubFile, true},
    {"SWREGRP", "Software by Publishers", swregrp_report, SWREGRP, kRegFile | kPubFile},
    {"SWUSERU", "Software by System/Users", swuseru_report, SWUSERU, kSbsFile | kUseFile | kRegFile},
    {"SWREGRC", "Software by Categories", swregrc_report, SWREGRC, kRegFile | kCatFile},
    {"SWUSERS", "System/Users by Software", swusers_report, SWUSERS, kSbsFile | kRegFile | kUseFile},
    {"SWREGRV", "Software Valuation Listing", swregrv_report, SWREGRV, kRegFile},
};

}  // namespace

// The fixed extent ties the table to kReportCount: a row added without raising it does not
// compile.
std::span<const CatalogueEntry, kReportCount> report_catalogue() { return kReports; }

const CatalogueEntry* find_report(std::string_view name) {
  // Table names are in capitals and must match whole: "swregl" finds SWREGL, "SWREG" finds
  // nothing.
  const std::string wanted = upper(name);
  for (const CatalogueEntry& r : kReports)
    if (r.name == wanted) return &r;
  return nullptr;
}

}  // namespace kel::reports

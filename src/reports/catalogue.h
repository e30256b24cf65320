// The catalogue of the eleven reports, in the order of the main menu: the one list
// that the main menu and the command line both read.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "data/records.h"
#include "reports/report_frame.h"

namespace kel::reports {

struct CatalogueEntry {
  std::string_view name;       // the procedure's name, "SWREGL"
  std::string_view menu_text;  // what the main menu shows for it
  const ReportDef& (*definition)();  // which holds the report's title
  void (*procedure)();               // runs it from the screens
  data::FileSet reads;               // the file it walks and those it looks records up in
  bool limits = false;               // asks for the range of system/user ids first
};

inline constexpr size_t kReportCount = 11;

std::span<const CatalogueEntry, kReportCount> report_catalogue();
// The report of a procedure name in any case ("swregl"); nullptr when none.
const CatalogueEntry* find_report(std::string_view name);

}  // namespace kel::reports

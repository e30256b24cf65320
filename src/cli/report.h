// kelvanor report NAME [--output FILE]: a report as the screens write it to a disk
// file, byte for byte, without the screens.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "services/calendar.h"

namespace kel::cli {

struct ReportRequest {
  std::string name;    // a report procedure's name, in any case ("swregl")
  std::string output = "-";  // "-": standard output
  // The limits of SWSUPLU; one not given does not bound the range, as one left
  // blank in the limits window.
  std::optional<std::string> from, to;
  // The date and time of the page headers; the clock's when none is given.
  std::optional<Clock> clock;
};

// The reports that can be run, by procedure name.
std::vector<std::string> report_names();

// Runs the report, once the request holds, over the data files `open_files` opened
// (the files it reads; it returns 0 when they are open, else the exit status),
// writing it straight to standard output or to the output file (which is put in
// place only when the report is whole). Returns the exit status and tells what
// went wrong on standard error.
int run_report_request(const ReportRequest& request, const std::function<int(data::FileSet)>& open_files);

// The time of SOURCE_DATE_EPOCH (seconds since 1970, read as UTC) into the
// request's clock, when it is set: true when it is unset or was read; false for a
// value that is no such time.
bool clock_from_environment(ReportRequest& request);

}  // namespace kel::cli

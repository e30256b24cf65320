// Handing a finished print job to its port while the user watches row 25.
#pragma once

#include <string>
#include <string_view>

#include "reports/printer.h"

namespace kel::reports {

// Submits `job`, with the status line saying that the report is being handed to
// `port`; Ctrl-Esc abandons the job, any other key beeps. Empty when printed,
// else why not, in words.
std::string hand_over(PrintJob& job, std::string_view port);

}  // namespace kel::reports

// CHKERR: the last line of defence against unexpected file errors.
#pragma once

#include <string_view>

namespace kel::dialogs {

// Returns at once when the last file operation left no error. Otherwise appends a
// line to ERROR.LOG, shows the STOP! box with the error and `location`, waits for a
// key and ends the program with exit code 1.
void CHKERR(std::string_view location = "");

}  // namespace kel::dialogs

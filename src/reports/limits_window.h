// The report limits window, in which the user chooses the range of system/user ids
// a report covers (limits.h).
#pragma once

namespace kel::reports {

// SWRPTL: shows LIMIT_CAPTION and lets the user type LIMIT_FROM and LIMIT_TO, each
// with the description of that system/user below it; a limit left blank becomes
// eight A (low) or eight Z (high). ACTION_CODE is 0 when the user confirmed; the
// caller tells Esc and Ctrl-Esc (the user left) from the last key code.
void SWRPTL();

}  // namespace kel::reports

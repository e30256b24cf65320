// The report limits: the window in which the user chooses the range of system/user
// ids a report covers, and the test of an id against that range.
#pragma once

#include <string_view>

namespace kel::reports {

// SWRPTL: shows LIMIT_CAPTION and lets the user type LIMIT_FROM and LIMIT_TO, each
// with the description of that system/user below it; a limit left blank becomes
// eight A (low) or eight Z (high). ACTION_CODE is 0 when the user confirmed; the
// caller tells Esc and Ctrl-Esc (the user left) from the last key code.
void SWRPTL();

// LIMIT_FROM and LIMIT_TO as the window leaves them for what was typed (the command
// line's limits): a limit left blank becomes eight A (low) or eight Z (high).
void set_limits(std::string_view from, std::string_view to);

// Whether `system_id` lies within LIMIT_FROM to LIMIT_TO. Ids compare as key values
// do (upper-cased, character-code order), so the range agrees with the order the
// report walks. A limit left blank (eight A, eight Z) does not bound the range:
// ids that begin with a digit or sort after Z are inside it.
bool within_limits(std::string_view system_id);

}  // namespace kel::reports

// How a form or screen calls another procedure: ACTION_CODE saved around the call
// and SETMEMMSG after it, so the caller's mode and message are its own again.
#pragma once

#include <cstdint>

#include "services/screen/fields.h"

namespace kel::maintenance {

// Saves ACTION_CODE, sets it to `action`, calls `procedure`, restores ACTION_CODE and
// calls SETMEMMSG. Returns the ACTION_CODE the procedure left (0: it did its job).
int16_t call_with_action(int16_t action, void (*procedure)());

// F2 and Ctrl-L: the current field's screen value taken into its variable,
// `procedure` called with ACTION_CODE kept, and the same field selected again.
void call_from_field(screen::Screen& screen, void (*procedure)());

}  // namespace kel::maintenance

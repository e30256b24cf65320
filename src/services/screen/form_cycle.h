// The form cycle's one pass: ACCEPT with Ctrl-Enter and Ctrl-Esc alerted, and
// Ctrl-Enter turned into the completion request. Every screen that "completes with
// Ctrl-Enter" (the entry forms, the main menu, the report destination, the report
// limits) runs its ACCEPT through here, so the completion works the same in all.
#pragma once

#include <vector>

#include "services/screen/fields.h"

namespace kel::screen {

enum class Cycle {
  Field,       // a field completed (or another alerted key): act on FIELD and KEYCODE
  CtrlEsc,     // the user asked to leave the screen
  Completing,  // Ctrl-Enter: completion requested; start the next pass at once
};

// Clears the alerted keys, alerts Ctrl-Enter, Ctrl-Esc and `more` (F2, Tab ...) and
// runs ACCEPT. On Ctrl-Enter it takes the screen values of all fields into their
// variables, selects the current field again and requests completion (SELECT()), so
// that the next ACCEPT finishes the current field and the ones after it as if Enter
// were pressed.
Cycle accept_cycle(Screen& screen, const std::vector<int>& more = {});

}  // namespace kel::screen

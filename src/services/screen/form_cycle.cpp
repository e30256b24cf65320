/*
 * Runs one ACCEPT with a fresh alert list and sorts the key that ended it into a Cycle.
 */
#include "services/screen/form_cycle.h"

#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::screen {

Cycle accept_cycle(Screen& screen, const std::vector<int>& more) {
  // Alerts left by an earlier pass would otherwise still end this ACCEPT.
  alert_clear();
  alert(key::CtrlEnter);
  alert(key::CtrlEsc);
  for (int k : more) alert(k);
  screen.accept();

  const int code = keycode();
  if (code == key::CtrlEsc) return Cycle::CtrlEsc;
  if (code == key::CtrlEnter) {
    screen.update();
    screen.select(screen.field());
    screen.select_complete();
    return Cycle::Completing;
  }
  return Cycle::Field;
}

}  // namespace kel::screen

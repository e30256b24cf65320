/*
 * Lends the shared ACTION_CODE to a called procedure and takes it back afterwards.
 */
#include "maintenance/calls.h"

#include "data/globals.h"

namespace kel::maintenance {

using data::ACTION_CODE;

int16_t call_with_action(int16_t action, void (*procedure)()) {
  const int16_t saved = ACTION_CODE;
  ACTION_CODE = action;
  procedure();
  // Read before the restore below, which would overwrite the outcome the procedure left.
  const int16_t left = ACTION_CODE;
  ACTION_CODE = saved;
  data::SETMEMMSG();
  return left;
}

void call_from_field(screen::Screen& screen, void (*procedure)()) {
  const int field = screen.field();
  screen.update(field);
  call_with_action(ACTION_CODE, procedure);
  screen.select(field);
}

}  // namespace kel::maintenance

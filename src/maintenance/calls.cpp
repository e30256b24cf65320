#include "maintenance/calls.h"

#include <cstring>

#include "data/globals.h"
#include "services/records/error_state.h"

namespace kel::maintenance {

using data::ACTION_CODE;

int16_t call_with_action(int16_t action, void (*procedure)()) {
  const int16_t saved = ACTION_CODE;
  ACTION_CODE = action;
  procedure();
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

bool read_code(const Lookup& lookup) {
  std::memcpy(lookup.key_field.data, lookup.code.data, size_t(lookup.code.width));
  lookup.file().get(lookup.key);
  return records::errorcode() == records::kOk;
}

bool look_up(screen::Screen& screen, int field, const Lookup& lookup) {
  if (read_code(lookup)) return true;
  if (call_with_action(4, lookup.table) != 0) {
    screen.select(field);
    return false;
  }
  std::memcpy(lookup.code.data, lookup.key_field.data, size_t(lookup.code.width));
  screen.display(field);
  return true;
}

}  // namespace kel::maintenance

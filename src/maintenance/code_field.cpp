/*
 * Looks codes up through the other file's record buffer: the code is copied into its key field,
 * and a picked record's key is copied back.
 */
#include "maintenance/code_field.h"

#include <cstring>

#include "maintenance/calls.h"
#include "services/records/error_state.h"

namespace kel::maintenance {

bool read_code(const CodeLookup& lookup) {
  // The code's width sets the length, so key_field must be at least as wide.
  std::memcpy(lookup.key_field.data, lookup.code.data, size_t(lookup.code.width));
  lookup.file().get(lookup.key);
  return records::errorcode() == records::kOk;
}

void read_or_clear(const CodeLookup& lookup) {
  if (!read_code(lookup)) lookup.file().clear();
}

bool look_up(screen::Screen& screen, int field, const CodeLookup& lookup) {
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

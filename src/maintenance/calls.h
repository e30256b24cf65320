// How a form or screen calls another procedure: ACTION_CODE saved around the call
// and SETMEMMSG after it, so the caller's mode and message are its own again. The
// lookup calling protocol of the forms is written here once.
#pragma once

#include <cstdint>

#include "services/records/indexed_file.h"
#include "services/screen/fields.h"

namespace kel::maintenance {

// Saves ACTION_CODE, sets it to `action`, calls `procedure`, restores ACTION_CODE and
// calls SETMEMMSG. Returns the ACTION_CODE the procedure left (0: it did its job).
int16_t call_with_action(int16_t action, void (*procedure)());

// F2 and Ctrl-L: the current field's screen value taken into its variable,
// `procedure` called with ACTION_CODE kept, and the same field selected again.
void call_from_field(screen::Screen& screen, void (*procedure)());

// A code field checked against another file, with that file's lookup table.
struct Lookup {
  records::IndexedFile& (*file)();  // the file looked up
  records::KeyId key;
  screen::TextVar code;       // the form's variable (REG:CATEGORY)
  screen::TextVar key_field;  // the key field of the file's buffer (CAT:CATEGORY)
  void (*table)();            // the lookup (SWCATS)
};

// Reads the record the form's code names into the file's buffer; true when it is on
// file.
bool read_code(const Lookup& lookup);

// When the code field `field` completes: the code is read by key; when it is not on
// file the lookup opens with ACTION_CODE 4 at the nearest following key. A pick is
// copied into the code and shown; without one the field is selected again. True
// when the code is on file or was picked.
bool look_up(screen::Screen& screen, int field, const Lookup& lookup);

}  // namespace kel::maintenance

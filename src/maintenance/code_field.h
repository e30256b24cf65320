// A looked-up code: a field of a form that holds another file's key (a package's
// category, the system of an installation). When it completes the code is read
// from that file; one not on file opens the file's lookup table. Until the user
// moves into the code, a text of the record it names (the category's description)
// stands over it, so the user sees what the code means rather than the code.
#pragma once

#include "services/fixed_string.h"
#include "services/records/indexed_file.h"
#include "services/screen/fields.h"

namespace kel::maintenance {

// A code checked against another file, with that file's lookup table.
struct CodeLookup {
  records::IndexedFile& (*file)();  // the file looked up
  records::KeyId key;
  screen::TextVar code;       // the form's variable (REG:CATEGORY)
  screen::TextVar key_field;  // the key field of the file's buffer (CAT:CATEGORY)
  void (*table)();            // the lookup (SWCATS)
};

// Reads the record the code names into the file's buffer; true when it is on file.
bool read_code(const CodeLookup& lookup);
// The same, with the file's buffer cleared when the code is not on file.
void read_or_clear(const CodeLookup& lookup);

// When the code field `field` completes: the code is read by key; when it is not on
// file the lookup opens with ACTION_CODE 4 at the nearest following key. A pick is
// copied into the code and shown; without one the field is selected again. True
// when the code is on file or was picked.
bool look_up(screen::Screen& screen, int field, const CodeLookup& lookup);

// How long a code shows alone once the user has moved into it.
enum class ShownAlone {
  UntilCompleted,  // its text stands over it again once the code completes
  ForTheRun,       // the text stays away while the form is open
};

// What a blank text (the looked-up record is not on file) does over the code.
enum class BlankText {
  Covers,     // the slot is blank all the same
  ShowsCode,  // the code shows, so the user still sees what the record refers to
};

// A code field as a form declares it; the form engine (form_engine.h) runs it. The
// text stands in a slot that starts where the code does and is wider, so it covers
// the code. The gate, a pass-through field just before the code, tells the user's
// direction: passing it forwards blanks the slot so that the code shows alone;
// backing up through it puts the text back and goes on to `back_to` (Up, when only
// field 1 lies above, has nowhere to go and stays on the code). Before each
// pass of the form the code is read (the buffer cleared when it is not on file) and
// its text shown, unless the code is showing alone.
struct CodeField {
  int gate;     // the pass-through field before the code
  int field;    // the code's entry field
  int back_to;  // where backing up through the gate goes; 1 when only field 1 is above
  CodeLookup lookup;
  const Str<30>* text;  // in the looked-up file's buffer (CAT:DESCRIPTION)
  ShownAlone shown_alone;
  BlankText blank_text = BlankText::Covers;
};

}  // namespace kel::maintenance

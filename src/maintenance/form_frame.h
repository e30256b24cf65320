// The frame every entry form shares, around the fields of its own: the window, the
// hot first field, the message slot (and the hint slot where the form has one), the
// "Press <Enter> to Accept - <Esc> to Edit" pause (the installation forms have
// none), the write-now field and the inquiry-end field. An instance gives its
// window, items and entry fields, and adds its hooks to the FormSpec made here.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "maintenance/form_engine.h"
#include "services/screen/fields.h"

namespace kel::maintenance {

struct Place {
  int row, col;
};

struct FormFrame {
  records::IndexedFile& (*file)();
  screen::ScreenDef window;  // place, size, colour, saving and items; no fields
  Place first;               // field 1
  std::vector<screen::FieldDef> fields;  // fields 2 onward, in ACCEPT order
  Place message;
  std::optional<Place> hint;
  std::optional<Place> prompt;  // the pause, after the fields
  Place end;                    // write-now and inquiry-end fields
  int key_field;
  std::vector<records::KeyId> duplicate_keys;
};

FormSpec form_frame(const FormFrame& frame);

// A form's title on the top border of the box it covers, on a line across the row.
void add_title(screen::ScreenDef& def, int row, int col, std::string_view title);

}  // namespace kel::maintenance

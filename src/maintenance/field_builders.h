// Small builders for the fields and items the maintenance screens are made of, so
// that each screen's table reads like its layout.
#pragma once

#include <string_view>

#include "services/screen/fields.h"

namespace kel::maintenance {

// A hot field: no picture, no variable; completes as soon as ACCEPT reaches it.
screen::FieldDef hot_field(int row, int col);

// An entry field over a fixed-width text variable.
struct EntryOptions {
  bool required = false;
  bool upper = false;
};
screen::FieldDef entry_field(int row, int col, screen::TextVar var, EntryOptions options = {});

// A pause: shows `prompt` and waits for one key.
screen::FieldDef pause_field(int row, int col, std::string_view prompt, int prompt_attr);

// A form's title on the top border of the box it covers, on a line across the row.
void add_title(screen::ScreenDef& def, int row, int col, std::string_view title);

}  // namespace kel::maintenance

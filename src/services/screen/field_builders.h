// Builders for every kind of field, so that a screen's table of fields reads like
// its layout: one call per field, with only what differs from the usual.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "services/screen/fields.h"

namespace kel::screen {

// A hot field: no picture, no variable; completes as soon as ACCEPT reaches it.
FieldDef hot_field(int row, int col);

// A pass-through field: invisible, takes no typing; completes like a hot field and
// also when the user backs into it with Up, so the program sees the backing up.
FieldDef pass_through_field(int row, int col);

// Entry fields. `attr` is the value's colour off the edit (the window's base colour
// by default).
struct EntryOptions {
  bool required = false;
  bool upper = false;
  int attr = kBase;
  int edit_attr = 0x70;  // while being edited
  std::optional<NumberRange> range = std::nullopt;  // of a number field
};
// Over a fixed-width text, as wide as the text.
FieldDef entry_field(int row, int col, TextVar var, EntryOptions options = {});
// Over a whole number shown with a Number picture.
FieldDef number_field(int row, int col, NumberVar var, Picture picture, EntryOptions options = {});
// Over a day number shown as mm/dd/yy (blank for 0).
FieldDef date_field(int row, int col, NumberVar var, EntryOptions options = {});

// A pause: shows `prompt` and waits for one key.
FieldDef pause_field(int row, int col, std::string_view prompt, int prompt_attr = kBase);

// A menu field over `var`, shown `width` characters wide at (row, col) with the
// chosen entry's text; the entries are drawn where they lie.
struct MenuOptions {
  int entry_attr = kBase;       // entries off the bar
  int bar_attr = 0x70;          // the entry under the bar
  int attr = kBase;             // the chosen text at (row, col) off the edit
  int edit_attr = 0x70;         // ... while the menu is being edited
  bool choose_at_once = false;  // a selection letter chooses and completes
  bool invisible = false;       // nothing shown at (row, col): the entries are the menu
};
FieldDef menu_field(int row, int col, int width, TextVar var, std::vector<MenuEntry> entries,
                    MenuOptions options = {});

// A list's bar (its rows are drawn by the program): completes on every key.
FieldDef point_field(int row, int col);

}  // namespace kel::screen

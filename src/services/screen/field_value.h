// Inside the screen services: how an entry field's variable becomes the text it
// shows, and how the text typed goes back into the variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/screen/fields.h"

namespace kel::screen {

// Characters the field shows on the screen.
int shown_width(const FieldDef& def);
// Characters the field holds while it is edited (a long variable may be edited
// through a narrower field, which then scrolls).
int held_width(const FieldDef& def);

// The variable as the field shows it, `held_width` characters (numbers and dates
// right-aligned and formatted).
std::string text_of_variable(const FieldDef& def);
// The text as the user edits it: numbers and dates without their leading blanks.
std::string editable(const FieldDef& def, std::string_view shown);

// What a field holds: its text as the field shows it and, for Number and Date
// pictures, the number it stands for. The number is kept beside the text because
// the text may not tell it (mm/dd/yy drops the century of a year typed in full).
struct Value {
  std::string text;
  int64_t number = 0;
};
Value value_of_variable(const FieldDef& def);

// The value the text stands for, formatted as the field shows it; nullopt when the
// text does not fit the picture (letters in a number, an impossible date).
std::optional<Value> normalise(const FieldDef& def, std::string_view text);
// Puts a value into the variable.
void store(FieldDef& def, const Value& value);
// Puts a text into a text variable (a menu's choice).
void store_text(FieldDef& def, std::string_view text);
// Blanks (or zeroes) the variable.
void clear_variable(FieldDef& def);

}  // namespace kel::screen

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

// The value the text stands for, formatted as the field shows it; nullopt when the
// text does not fit the picture (letters in a number, an impossible date).
std::optional<std::string> normalise(const FieldDef& def, std::string_view text);
// Puts a normalised text into the variable.
void store(FieldDef& def, std::string_view normalised);
// Blanks (or zeroes) the variable.
void clear_variable(FieldDef& def);

// A number typed into a Number field: an optional sign, digits with thousands
// commas, an optional fraction (rounded half away from zero). Blank gives 0.
std::optional<int64_t> parse_number(std::string_view text);

}  // namespace kel::screen

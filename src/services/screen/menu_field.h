// Inside the screen services: the bar of a menu field over its entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/screen/fields.h"

namespace kel::screen {

// The selection letter of an entry: its first upper-case letter, 0 if none.
char selection_letter(std::string_view text);
// What choosing an entry stores: its text, blanks at both ends removed, cut to
// the variable's width.
std::string stored_text(std::string_view entry_text, int width);
// The entry (0-based) the bar starts on: the one whose stored text equals the
// variable (trailing blanks removed, exact case), else the first. Where several
// entries have that text (the main menu's "Categories" under two panels), the one
// last chosen (`chosen`, -1 for none) wins.
int start_entry(const std::vector<MenuEntry>& entries, std::string_view variable, int width, int chosen);

// The bar after a moving key, or -1 when the key does not move it. A selection
// letter (either case) moves to the next entry that has it; `letter_hit` tells
// whether the key was one.
int move_bar(const std::vector<MenuEntry>& entries, int bar, int key, bool& letter_hit);

}  // namespace kel::screen

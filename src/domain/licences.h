// The licence types of a software package (REG:LICENSE): the code stored, the text
// the reports and the command line print, the entry of the software form's menu,
// and how many installations each allows. Every face reads them from this table.
#pragma once

#include <span>
#include <string_view>

namespace kel::domain {

struct Licence {
  char code;              // as stored: the corporate licence is a lower-case "c", "C" is CPU
  std::string_view text;  // "Corp"
  std::string_view menu;  // the form's menu entry; its first capital is the letter that chooses it: "coRp"
  int menu_col;           // the entry's column in the software form
  // How many systems the package may be installed on: one (CPU, User), as many as
  // its number of users, which the form asks for these only (Net, Corp), or any
  // number (Site, Other).
  enum class Seats { One, Users, Any } seats;
};

// In the order of the form's menu.
std::span<const Licence> licences();
// The licence of a code; nullptr for a code outside the table.
const Licence* find_licence(char code);

// The text of a code; blank for a code outside the table.
std::string_view licence_text(char code);
// Whether the licence of a code is for a number of users (Net and Corp).
bool counts_users(char code);
// Whether `installations` systems are more than the licence allows (`users` counts
// for Net and Corp only). A code outside the table allows any number.
bool over_licence(char code, int users, long installations);

}  // namespace kel::domain

// What the real terminal draws with, from the terminal's terminfo entry: cursor
// addressing, attributes, the palette colours, the cursor and the alternate screen.
// The strings are terminfo's own (with their % parameters); any entry written by
// hand works as well, which is how the tests describe a terminal.
#pragma once

#include <string>

namespace kel::screen {

struct Terminfo {
  std::string clear_all;  // clear: home the cursor and erase the screen
  std::string cup;        // cursor address, row and column from 0
  std::string sgr0, bold, blink, rev;
  std::string setaf, setab;  // palette foreground and background
  std::string civis, cnorm;  // cursor hidden, shown
  std::string smcup, rmcup;  // alternate screen on, off
  std::string bel = "\a";
  int colours = 0;                 // palette colours, 0 for none
  bool last_cell_scrolls = false;  // writing the bottom right cell scrolls (am without xenl)

  // The bytes that do each, "" where the entry lacks the capability. Rows and
  // columns from 1.
  std::string at(int row, int col) const;
  std::string foreground(int colour) const;
  std::string background(int colour) const;
};

// The entry of the terminal type TERM names, for the terminal on `fd`. False when
// there is none or it cannot address the cursor.
bool load_terminfo(int fd, Terminfo& out);

}  // namespace kel::screen

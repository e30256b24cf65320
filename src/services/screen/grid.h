// The screen: a 25 x 80 grid of cells, each a CP437 character and a PC text
// attribute (high nibble background, low nibble foreground, bit 7 blink). Everything
// the program shows is drawn here; only the terminal back end (terminal.h) puts the
// grid on a real terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kel::screen {

using Attr = uint8_t;
constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
  uint8_t ch = ' ';
  Attr attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Cursor {
  bool visible = false;
  int row = 1, col = 1;  // 1-based screen position
};

class Grid {
 public:
  // 1-based row and column. REQUIRES: 1 <= row <= 25, 1 <= col <= 80.
  Cell& at(int row, int col) { return cells_[row - 1][col - 1]; }
  const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The 80 characters of a row, as CP437 bytes.
  std::string row_text(int row) const;
  // `len` characters of a row from `col`.
  std::string text(int row, int col, int len) const;
  Cursor cursor;

 private:
  Cell cells_[kRows][kCols];
};

// The one screen of the program.
Grid& grid();

// SETCURSOR(row, col) on the screen (1-based) and SETCURSOR() with no position.
void set_cursor(int row, int col);
void hide_cursor();

// CP437 byte to its Unicode code point (box drawing, shades, blocks, arrows ...).
char32_t cp437_to_unicode(uint8_t ch);

}  // namespace kel::screen

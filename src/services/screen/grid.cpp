/*
 * Reads text out of the grid and holds the program's single screen, cursor included.
 */
#include "services/screen/grid.h"

#include "services/cp437.h"

namespace kel::screen {

std::string Grid::row_text(int row) const { return text(row, 1, kCols); }

std::string Grid::text(int row, int col, int len) const {
  std::string out;
  // A run past column 80 is cut there: col 78 with len 5 gives 3 characters.
  for (int c = col; c < col + len && c <= kCols; ++c) out.push_back(char(at(row, c).ch));
  return out;
}

Grid& grid() {
  static Grid screen;
  return screen;
}

void set_cursor(int row, int col) { grid().cursor = {true, row, col}; }

void hide_cursor() { grid().cursor.visible = false; }

char32_t cp437_to_unicode(uint8_t ch) {
  return ch == 0 ? U' ' : cp437::to_unicode(ch);  // a NUL cell shows blank, as on the PC
}

}  // namespace kel::screen

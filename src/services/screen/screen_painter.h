// The grid as the bytes that put it on a terminal: only the cells that changed since
// the last paint, each run of them placed with one cursor move, attributes set only
// where they change, characters in UTF-8.
#pragma once

#include <array>
#include <string>

#include "services/screen/grid.h"
#include "services/screen/terminfo.h"

namespace kel::screen {

// How the PC colours reach the terminal. Direct: each of the 16 with its own RGB
// value (SGR 38;2 / 48;2), so that the screens look as designed whatever the
// terminal's palette; Sixteen, Eight: the terminal's palette (bright foregrounds
// as bold where it has 8); Mono: reverse for a coloured background, bold for a
// bright foreground. The palette itself is never redefined.
enum class ColourMode { Direct, Sixteen, Eight, Mono };

// Direct where COLORTERM (may be null) says the terminal has it, else what the
// terminfo entry's colour count allows.
ColourMode colour_mode(const char* colorterm, int terminfo_colours);

// The bytes that set PC attribute `attr` whatever was set before.
std::string attribute_bytes(Attr attr, ColourMode mode, const Terminfo& terminfo);

class ScreenPainter {
 public:
  ScreenPainter(Terminfo terminfo, ColourMode mode);

  // The bytes that bring the terminal from what it shows to `grid` and its cursor,
  // on a terminal of `rows` lines and `cols` columns (at least 25 x 80).
  std::string paint(const Grid& grid, int rows, int cols);
  // The terminal shows something else now (cleared, a notice): the next paint
  // draws every cell and sets the attributes and the cursor afresh.
  void forget();

  const Terminfo& terminfo() const { return terminfo_; }

 private:
  void put_cursor(const Cursor& cursor, std::string& out);

  Terminfo terminfo_;
  std::array<std::string, 256> attribute_bytes_;
  Grid shown_;
  bool shown_valid_ = false;
  int attr_ = -1;            // the attribute the terminal has set, -1 unknown
  int cursor_visible_ = -1;  // -1 unknown
};

}  // namespace kel::screen

// Windows: a rectangle of the screen opened at a place and size with a base colour.
// A saving window keeps what it covers and puts it back, cell for cell, when it is
// closed (destroyed). Windows close in the reverse order of opening, as the
// procedures that own them return. Drawing is in window coordinates, 1-based, and
// clipped to the window.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "services/screen/grid.h"

namespace kel::screen {

// "Use the window's base colour" where an attribute is asked for.
constexpr int kBase = -1;

enum class BoxStyle { Single, Double };

// What a window does with the area it opens over: blank it in its base colour, or
// keep it as it is, so that outside its own items the screen beneath stays visible.
enum class Cover { Blank, Keep };

class Window {
 public:
  // Opens the window: saves what it covers (if saving) and blanks it in `base`
  // unless told to keep it.
  Window(int row, int col, int rows, int cols, Attr base, bool saving, Cover cover = Cover::Blank);
  ~Window();  // CLOSE SCREEN
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int top() const { return row_; }   // screen row of window row 1
  int left() const { return col_; }  // screen column of window column 1
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Attr base() const { return base_; }

  // SHOW: CP437 text at a window position.
  void show(int row, int col, std::string_view text, int attr = kBase);
  // BLANK an area (blanks in the attribute).
  void blank(int row, int col, int rows, int cols, int attr = kBase);
  // An area filled with one character.
  void fill(int row, int col, int rows, int cols, uint8_t ch, int attr = kBase);
  // Changes the colours of an area, keeping its characters (shadows over what the
  // window covers use under() for the characters).
  void recolor(int row, int col, int rows, int cols, Attr attr);
  // A frame around the area.
  void box(int row, int col, int rows, int cols, int attr = kBase, BoxStyle style = BoxStyle::Single);
  // A horizontal line; `tees` puts the joining characters of a single frame at both
  // ends (a divider inside a box).
  void hline(int row, int col, int len, int attr = kBase, bool tees = false);
  void vline(int row, int col, int len, int attr = kBase);
  // SCROLL an area by n lines: n > 0 moves the text up, n < 0 down; the lines freed
  // are blanked in the attribute.
  void scroll(int row, int col, int rows, int cols, int n, int attr = kBase);
  // The cell this saving window covers at a window position (what lay there before
  // it opened). REQUIRES: a saving window.
  Cell under(int row, int col) const;
  // Recolours an area to `attr` with the characters that lie under the window:
  // a drop shadow over the covered screen.
  void shadow_over(int row, int col, int rows, int cols, Attr attr = 0x07);

 private:
  Attr resolve(int attr) const { return attr == kBase ? base_ : Attr(attr); }
  int row_, col_, rows_, cols_;
  Attr base_;
  bool saving_;
  std::vector<Cell> saved_;
  Cursor saved_cursor_;
};

}  // namespace kel::screen

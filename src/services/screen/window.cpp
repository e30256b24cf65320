/*
 * Draws text, fills, frames and scrolls into a rectangle of the shared grid; nothing here writes
 * to the terminal itself. Drawing calls turn window coordinates into grid ones by adding the
 * window's origin minus 1, and skip cells outside the window. Blanks, lines and boxes go through
 * fill(), which clips for them. A saving window holds a row-by-row copy taken at opening, which
 * the destructor, under() and shadow_over() read back, so they must all index it with the clipped
 * cols_.
 */
#include "services/screen/window.h"

#include <algorithm>
#include <cstdlib>

namespace kel::screen {
namespace {

// The same codes as the sides in kSingle, so a divider matches a single frame.
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
constexpr uint8_t kTeeLeft = 0xC3, kTeeRight = 0xB4;

struct Frame {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr Frame kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr Frame kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

// row and col must be 1 or more, since only the bottom and right edges are clipped: a window at
// row kRows - 1 asking for 5 rows keeps 2. The cursor is remembered even when the cells are not.
Window::Window(int row, int col, int rows, int cols, Attr base, bool saving, Cover cover)
    : row_(row), col_(col), rows_(rows), cols_(cols), base_(base), saving_(saving),
      saved_cursor_(grid().cursor) {
  // A window that reaches past the screen keeps only the part that is on it.
  rows_ = std::max(0, std::min(rows_, kRows - row_ + 1));
  cols_ = std::max(0, std::min(cols_, kCols - col_ + 1));
  if (saving_) {
    saved_.reserve(size_t(rows_) * size_t(cols_));
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) saved_.push_back(grid().at(row_ + r, col_ + c));
  }
  // Blanking has to follow the copy, or closing would put blanks back.
  if (cover == Cover::Blank) blank(1, 1, rows_, cols_);
}

Window::~Window() {
  if (saving_) {
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) grid().at(row_ + r, col_ + c) = saved_[size_t(r * cols_ + c)];
  }
  grid().cursor = saved_cursor_;
}

void Window::show(int row, int col, std::string_view text, int attr) {
  if (row < 1 || row > rows_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    // Text that starts left of the window loses its head but keeps its place: "ABCD" at column -1
    // shows C in column 1.
    const int c = col + int(i);
    if (c < 1) continue;
    if (c > cols_) break;
    grid().at(row_ + row - 1, col_ + c - 1) = {uint8_t(text[i]), resolve(attr)};
  }
}

void Window::blank(int row, int col, int rows, int cols, int attr) { fill(row, col, rows, cols, ' ', attr); }

void Window::fill(int row, int col, int rows, int cols, uint8_t ch, int attr) {
  const Cell cell{ch, resolve(attr)};
  // The end is reckoned from the unclipped start, so row 0 with 3 rows paints rows 1 and 2.
  for (int r = std::max(row, 1); r < row + rows && r <= rows_; ++r)
    for (int c = std::max(col, 1); c < col + cols && c <= cols_; ++c) grid().at(row_ + r - 1, col_ + c - 1) = cell;
}

void Window::recolor(int row, int col, int rows, int cols, Attr attr) {
  for (int r = std::max(row, 1); r < row + rows && r <= rows_; ++r)
    for (int c = std::max(col, 1); c < col + cols && c <= cols_; ++c) grid().at(row_ + r - 1, col_ + c - 1).attr = attr;
}

void Window::box(int row, int col, int rows, int cols, int attr, BoxStyle style) {
  if (rows < 2 || cols < 2) return;
  const Frame& f = style == BoxStyle::Double ? kDouble : kSingle;
  const int bottom = row + rows - 1, right = col + cols - 1;
  // The sides leave out the corners; in a box of 2 rows the vertical fills get 0 rows and draw
  // nothing.
  fill(row, col + 1, 1, cols - 2, f.horizontal, attr);
  fill(bottom, col + 1, 1, cols - 2, f.horizontal, attr);
  fill(row + 1, col, rows - 2, 1, f.vertical, attr);
  fill(row + 1, right, rows - 2, 1, f.vertical, attr);
  fill(row, col, 1, 1, f.top_left, attr);
  fill(row, right, 1, 1, f.top_right, attr);
  fill(bottom, col, 1, 1, f.bottom_left, attr);
  fill(bottom, right, 1, 1, f.bottom_right, attr);
}

void Window::hline(int row, int col, int len, int attr, bool tees) {
  fill(row, col, 1, len, kHorizontal, attr);
  if (tees && len >= 2) {
    fill(row, col, 1, 1, kTeeLeft, attr);
    fill(row, col + len - 1, 1, 1, kTeeRight, attr);
  }
}

void Window::vline(int row, int col, int len, int attr) { fill(row, col, len, 1, kVertical, attr); }

void Window::scroll(int row, int col, int rows, int cols, int n, int attr) {
  const int top = std::max(row, 1), bottom = std::min(row + rows - 1, rows_);
  const int left = std::max(col, 1), right = std::min(col + cols - 1, cols_);
  if (top > bottom || left > right || n == 0) return;
  const int height = bottom - top + 1;
  if (std::abs(n) >= height) {
    blank(top, left, height, right - left + 1, attr);
    return;
  }
  auto cell = [&](int r, int c) -> Cell& { return grid().at(row_ + r - 1, col_ + c - 1); };
  // Going up, rows are copied from the top so that each is read before it is overwritten: in rows
  // 1 to 5 with n = 2, rows 3 to 5 land on 1 to 3, then 4 and 5 are blanked.
  if (n > 0) {
    for (int r = top; r <= bottom - n; ++r)
      for (int c = left; c <= right; ++c) cell(r, c) = cell(r + n, c);
    blank(bottom - n + 1, left, n, right - left + 1, attr);
  } else {
    const int m = -n;
    // Going down, the copy starts at the bottom for the same reason.
    for (int r = bottom; r >= top + m; --r)
      for (int c = left; c <= right; ++c) cell(r, c) = cell(r - m, c);
    blank(top, left, m, right - left + 1, attr);
  }
}

Cell Window::under(int row, int col) const {
  if (!saving_ || row < 1 || row > rows_ || col < 1 || col > cols_) return {};
  return saved_[size_t((row - 1) * cols_ + (col - 1))];
}

void Window::shadow_over(int row, int col, int rows, int cols, Attr attr) {
  // Without a saved copy there is nothing to show through: the colours change only.
  if (!saving_) {
    recolor(row, col, rows, cols, attr);
    return;
  }
  // The characters come from the copy made at opening, so anything the window has drawn in this
  // area is replaced.
  for (int r = std::max(row, 1); r < row + rows && r <= rows_; ++r)
    for (int c = std::max(col, 1); c < col + cols && c <= cols_; ++c)
      grid().at(row_ + r - 1, col_ + c - 1) = {under(r, c).ch, attr};
}

}  // namespace kel::screen

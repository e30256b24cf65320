// Checks of screen cells against what a table of the layout places there.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/screen/grid.h"

namespace kel::test_support {

constexpr int kAnyColour = -1;

// `text` (CP437 bytes) from (row, col), every cell of it in `attr` (unless
// kAnyColour).
struct Cells {
  int row, col;
  std::string text;
  int attr;
};

inline void expect_cells(const screen::Grid& grid, const Cells& c) {
  const std::string where = "row " + std::to_string(c.row) + " col " + std::to_string(c.col);
  EXPECT_EQ(grid.text(c.row, c.col, int(c.text.size())), c.text) << where;
  if (c.attr == kAnyColour) return;
  for (size_t i = 0; i < c.text.size(); ++i) {
    const int attr = grid.at(c.row, c.col + int(i)).attr;
    if (attr != c.attr) {
      ADD_FAILURE() << where << ": colour " << attr << " instead of " << c.attr << " at col " << c.col + int(i);
      return;
    }
  }
}

inline void expect_cells(const screen::Grid& grid, const std::vector<Cells>& cells) {
  for (const Cells& c : cells) expect_cells(grid, c);
}

inline std::string repeat(int n, char ch) { return std::string(size_t(n), ch); }

// The CP437 single-line frame pieces.
inline std::string frame_top(int width) { return "\xDA" + repeat(width - 2, '\xC4') + "\xBF"; }
inline std::string frame_bottom(int width) { return "\xC0" + repeat(width - 2, '\xC4') + "\xD9"; }
inline std::string divider(int width) { return "\xC3" + repeat(width - 2, '\xC4') + "\xB4"; }

}  // namespace kel::test_support

// Checks of screen cells against what a table of the layout places there.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "services/screen/grid.h"

namespace kel::shell::testing {

// `text` (CP437 bytes) from (row, col), every cell in `attr`.
struct Cells {
  int row, col;
  std::string text;
  int attr;
};

inline void expect_cells(const screen::Grid& grid, const Cells& c) {
  for (size_t i = 0; i < c.text.size(); ++i) {
    const screen::Cell& cell = grid.at(c.row, c.col + int(i));
    EXPECT_EQ(cell.ch, uint8_t(c.text[i])) << "row " << c.row << " col " << c.col + i;
    EXPECT_EQ(int(cell.attr), c.attr) << "row " << c.row << " col " << c.col + i;
  }
}

inline std::string repeat(int n, char ch) { return std::string(size_t(n), ch); }

// The CP437 single-line frame pieces.
inline std::string frame_top(int width) { return "\xDA" + repeat(width - 2, '\xC4') + "\xBF"; }
inline std::string frame_bottom(int width) { return "\xC0" + repeat(width - 2, '\xC4') + "\xD9"; }
inline std::string divider(int width) { return "\xC3" + repeat(width - 2, '\xC4') + "\xB4"; }

}  // namespace kel::shell::testing

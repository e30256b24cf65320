/*
 * Builds a pop-up's box and shadow strips, and repaints the two cells they miss.
 */
#include "reports/popup.h"

#include <string>
#include <utility>

namespace kel::reports {

std::vector<screen::Item> popup_frame(int rows, int cols, screen::Attr box_attr) {
  constexpr screen::Attr kShadow = 0x07;
  return {
      screen::Box{1, 1, rows, cols, box_attr},
      screen::Shadow{rows + 1, 2, 1, cols, kShadow, true},
      screen::Shadow{2, cols + 1, rows, 1, kShadow, true},
  };
}

void uncover_corners(screen::Window& w, int rows, int cols) {
  // With 5 rows and 20 columns the strips start at (6,2) and (2,21), so (6,1) and (1,21) stay
  // bare.
  for (auto [row, col] : {std::pair{rows + 1, 1}, std::pair{1, cols + 1}}) {
    const screen::Cell under = w.under(row, col);
    w.show(row, col, std::string(1, char(under.ch)), under.attr);
  }
}

}  // namespace kel::reports

// The frame of the reports' pop-up windows: a single-line box in the window's top
// left, and a grey-on-black drop shadow one row below and one column right of it
// that keeps the characters it falls on.
#pragma once

#include <vector>

#include "services/screen/fields.h"

namespace kel::reports {

// The items of the frame, for a box of `rows` by `cols`; the window is one row and
// one column larger.
std::vector<screen::Item> popup_frame(int rows, int cols, screen::Attr box_attr);
// The two corners the offset shadow leaves free show what lies under the window.
// REQUIRES: the window saves what it covers.
void uncover_corners(screen::Window& w, int rows, int cols);

}  // namespace kel::reports

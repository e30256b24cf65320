// A message the user must acknowledge: for a report that could not reach its
// destination, which must never be lost in silence.
#pragma once

#include <string_view>

namespace kel::reports {

// A box in the middle of the screen with `message`, wrapped to lines of 46
// characters (the box grows upwards for more than three), and "Press any key to
// continue"; beeps, waits for one key, closes.
void acknowledge(std::string_view message);

}  // namespace kel::reports

// The real terminal on a given pair of descriptors. make_real_terminal() is this on
// standard input and output; benchmarks use it on a pseudo-terminal.
#pragma once

#include <memory>

#include "services/screen/terminal.h"

namespace kel::screen {

// Starts the terminal on `input_fd` / `output_fd` (both the same tty, or the two
// ends the program talks through). stop_real_terminal() puts it back. Only one real
// terminal runs at a time.
std::unique_ptr<Terminal> make_curses_terminal(int input_fd, int output_fd);

}  // namespace kel::screen

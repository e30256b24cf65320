#include "services/screen/terminal.h"

#include "services/screen/input.h"

namespace kel::screen {
namespace {

std::unique_ptr<Terminal>& installed() {
  static std::unique_ptr<Terminal> terminal;
  return terminal;
}

}  // namespace

void set_terminal(std::unique_ptr<Terminal> terminal) { installed() = std::move(terminal); }

Terminal& terminal() {
  // Until a back end is chosen the screen lives in memory only and any wait for a
  // key ends the run visibly (ScriptExhausted) instead of hanging.
  if (!installed()) installed() = std::make_unique<HeadlessTerminal>();
  return *installed();
}

void reset_screen_state() {
  Grid& g = grid();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) g.at(r, c) = Cell{};
  g.cursor = Cursor{};
  reset_keyboard_state();
}

HeadlessTerminal& use_headless() {
  auto fresh = std::make_unique<HeadlessTerminal>();
  HeadlessTerminal& ref = *fresh;
  set_terminal(std::move(fresh));
  reset_screen_state();
  return ref;
}

}  // namespace kel::screen

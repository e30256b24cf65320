// Terminal back ends. The screen services draw into the grid; a back end shows the
// grid and delivers keys. One back end is installed at a time.
#pragma once

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "services/screen/grid.h"

namespace kel::screen {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the grid and the cursor (a real back end sends only what changed).
  virtual void present(const Grid& grid) = 0;
  // Waits for and takes one key code.
  virtual int read_key() = 0;
  // The code of a key already waiting, without taking it; 0 if none.
  virtual int poll_key() = 0;
  virtual void beep() = 0;
};

// Installs a back end (the previous one is destroyed).
void set_terminal(std::unique_ptr<Terminal> terminal);
Terminal& terminal();

// Resets the screen services to their start: blank grid (grey on black), no
// windows, no alerts, KEYCODE 0, cursor hidden. Tests call it through use_headless().
void reset_screen_state();

// The real terminal, drawn through its terminfo entry from ncurses
// (curses_terminal.cpp). Starts the terminal (raw keys, richer key reports, the
// alternate screen); stop_real_terminal() puts it back, once,
// from any way out (normal exit, exit code 1, signals, a crash).
std::unique_ptr<Terminal> make_real_terminal();
void stop_real_terminal();

// Thrown by the headless terminal when the program waits for a key and the script
// has none left: the test sees where the program was waiting.
struct ScriptExhausted {};

// The headless back end for tests: the grid stays in memory, keys come from a script.
class HeadlessTerminal : public Terminal {
 public:
  // A key the user presses when the program next waits for one.
  void press(int key);
  // Each character of `text` pressed in turn.
  void type(std::string_view text);
  // A key that is already waiting (type-ahead): KEYBOARD sees it at once.
  void typeahead(int key);
  // A key that starts waiting after the program has asked KEYBOARD `polls` times
  // (a key pressed while a report runs).
  void press_after_polls(int key, int polls);
  int beeps() const { return beeps_; }
  size_t pending() const { return script_.size(); }

  void present(const Grid& grid) override;
  int read_key() override;
  int poll_key() override;
  void beep() override { ++beeps_; }

 private:
  struct Scripted {
    int key;
    bool waiting;
    int polls_left = 0;  // KEYBOARD calls before it starts waiting
  };
  std::deque<Scripted> script_;
  int beeps_ = 0;
};

// Installs a fresh headless terminal, resets the screen state and returns it.
HeadlessTerminal& use_headless();

}  // namespace kel::screen

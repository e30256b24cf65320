/*
 * Keeps KEYCODE, the alert list and the refresh clock in one shared state, and takes keys from the
 * terminal. ASK and STOP wait through wait_key, which draws the grid first; KEYBOARD only polls
 * and draws nothing. Setting KEYCODE also records which screen set it, so a screen can tell
 * whether the value is still its own.
 */
#include "services/screen/keyboard.h"

#include <chrono>
#include <string>

#include "services/fixed_string.h"
#include "services/program.h"
#include "services/screen/input.h"
#include "services/screen/keys.h"
#include "services/screen/terminal.h"
#include "services/screen/window.h"

namespace kel::screen {
namespace {

using Clock = std::chrono::steady_clock;

struct KeyRange {
  int low, high;
};
constexpr int kMaxAlerts = 16;

struct KeyboardState {
  int keycode = 0;
  int keycode_screen = 0;  // the screen whose ACCEPT set KEYCODE, 0 for none
  KeyRange alerts[kMaxAlerts];
  int alert_count = 0;
  Clock::time_point last_present{};
};

KeyboardState& state() {
  static KeyboardState s;
  return s;
}

// Enough to show a progress counter moving, without spending the loop on output.
constexpr auto kRefreshInterval = std::chrono::milliseconds(50);

void present_now() {
  terminal().present(grid());
  state().last_present = Clock::now();
}

void add_alert(int low, int high) {
  KeyboardState& s = state();
  // Entries past the 16th are ignored, which keeps the write inside the array.
  if (s.alert_count < kMaxAlerts) s.alerts[s.alert_count++] = {low, high};
}

}  // namespace

int wait_key() {
  present_now();
  return terminal().read_key();
}

void reset_keyboard_state() { state() = KeyboardState{}; }

int keycode() { return state().keycode; }
// Owner 0 disowns the value: keycode_left_by then returns 0 for a screen with a nonzero number.
void set_keycode(int code) { set_keycode_from(0, code); }

void set_keycode_from(int screen, int code) {
  state().keycode = code;
  state().keycode_screen = screen;
}

int keycode_left_by(int screen) { return state().keycode_screen == screen ? state().keycode : 0; }

int keyboard() { return terminal().poll_key(); }

int ask() {
  const int key = wait_key();
  set_keycode(key);
  return key;
}

void alert(int key) { add_alert(key, key); }
void alert(int low, int high) { add_alert(low, high); }
void alert_clear() { state().alert_count = 0; }

bool alerted(int key) {
  const KeyboardState& s = state();
  for (int i = 0; i < s.alert_count; ++i)
    if (key >= s.alerts[i].low && key <= s.alerts[i].high) return true;
  return false;
}

void beep() { terminal().beep(); }

void stop(std::string_view message, const std::vector<std::string>& detail) {
  constexpr int kRow = 10, kCol = 16, kWidth = 50;
  constexpr Attr kColour = 0x4F;  // white on red, as the other alarms of the system
  constexpr size_t kMessageWidth = 46;
  // Two detail lines give height 9: message on row 3, details on rows 4 and 5, prompt on row 7.
  const int height = 7 + int(detail.size());
  Window box(kRow, kCol, height, kWidth, kColour, true);
  hide_cursor();
  box.box(1, 1, height, kWidth);
  // Cut first, then trimmed: 46 characters plus two quotes fill the 48 columns given to center.
  const std::string quoted = "'" + std::string(rtrim(message.substr(0, std::min(message.size(), kMessageWidth)))) + "'";
  box.show(3, 2, center(quoted, kWidth - 2));
  for (size_t i = 0; i < detail.size(); ++i) box.show(4 + int(i), 2, center(detail[i], kWidth - 2));
  box.show(height - 2, 2, center("Press Esc to quit program, Enter to continue", kWidth - 2));
  // Other keys are taken and ignored. KEYCODE stays untouched because this calls wait_key, not
  // ask.
  for (;;) {
    const int key = wait_key();
    if (key == key::Esc || key == key::CtrlEsc) end_program(1);
    if (key == key::Enter || key == key::CtrlEnter) return;
  }
}

void refresh() {
  // A call within 50 ms of the last draw, including one made by wait_key, does nothing.
  if (Clock::now() - state().last_present >= kRefreshInterval) present_now();
}

void present() { present_now(); }

}  // namespace kel::screen

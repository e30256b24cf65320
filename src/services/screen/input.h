// Inside the screen services: taking keys from the terminal, and the keyboard's
// own state for a reset.
#pragma once

namespace kel::screen {

// Shows the grid, then waits for and takes one key. Every wait for a key goes
// through here, so the real terminal is flushed exactly when the user looks at it.
int wait_key();

// KEYCODE as set by the ACCEPT of one screen (`screen` a number unique to it), and
// KEYCODE as that screen last left it: 0 once another screen, ASK or set_keycode
// has set it since.
void set_keycode_from(int screen, int code);
int keycode_left_by(int screen);

// KEYCODE 0, no alerts, the refresh clock restarted.
void reset_keyboard_state();

}  // namespace kel::screen

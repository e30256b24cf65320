// The keyboard: KEYCODE, KEYBOARD, ASK, ALERT, BEEP and STOP.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel::screen {

// KEYCODE: the key that ended the last ACCEPT or ASK (0 if none).
int keycode();
// Sets KEYCODE; set_keycode(0) is the program's CLRKCD.
void set_keycode(int code);
// KEYBOARD: the code of a key already waiting, without taking it; 0 if none.
int keyboard();
// ASK: waits for one key, takes it, sets KEYCODE and returns it.
int ask();

// ALERT(k), ALERT(lo, hi): keys that end ACCEPT at once in any field (at most 16
// entries); ALERT() clears them.
void alert(int key);
void alert(int low, int high);
void alert_clear();
bool alerted(int key);

// BEEP: 150 Hz for 16 hundredths of a second (the terminal bell).
void beep();

// STOP(message): a box at row 10, column 16, 7 x 50, with the message in single
// quotes (46 characters at most) and "Press Esc to quit program, Enter to continue".
// Lines of `detail` (46 characters each at most: what a server said) go under the
// message, the box one row taller for each. Esc or Ctrl-Esc ends the program (exit
// code 1); Enter or Ctrl-Enter returns, with the screen as it was.
void stop(std::string_view message, const std::vector<std::string>& detail = {});

// Puts the grid on the terminal now if it is due (at most about 20 times a second),
// so that long loops (reports) show their progress line.
void refresh();
// Puts the grid on the terminal now: the last screen before the program gives the
// terminal back.
void present();

}  // namespace kel::screen

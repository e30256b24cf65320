/*
 * Plays a scripted queue of keys in place of a keyboard: poll_key reports the front key only once
 * it is marked waiting, while read_key takes the front key regardless.
 */
#include "services/screen/terminal.h"

namespace kel::screen {

void HeadlessTerminal::press(int key) { script_.push_back({key, false}); }

void HeadlessTerminal::type(std::string_view text) {
  for (char ch : text) press(uint8_t(ch));
}

void HeadlessTerminal::typeahead(int key) { script_.push_back({key, true}); }

void HeadlessTerminal::press_after_polls(int key, int polls) {
  script_.push_back({key, polls <= 0, polls});
}

// The grid is the screen itself here: nothing to send.
void HeadlessTerminal::present(const Grid&) {}

int HeadlessTerminal::read_key() {
  if (script_.empty()) throw ScriptExhausted{};
  const int key = script_.front().key;
  script_.pop_front();
  return key;
}

int HeadlessTerminal::poll_key() {
  if (script_.empty()) return 0;
  Scripted& next = script_.front();
  if (next.waiting) return next.key;
  // With polls 2, the first two polls return 0 and the third returns the key.
  if (next.polls_left > 0 && --next.polls_left == 0) next.waiting = true;
  return 0;
}

}  // namespace kel::screen

// Raw terminal input to key codes (keys.h).
//
// The real terminal reads the bytes itself (curses' own key decoding misses the
// modified keys and varies with TERM) and hands them to a KeyDecoder, which knows
// the forms that xterm-compatible terminals, VTE, kitty, WezTerm, Windows Terminal,
// tmux and the Linux console send: CSI and SS3 cursor, editing and function keys,
// the application keypad, control bytes, Alt as an Esc prefix, UTF-8 text, and the
// modified-key reports CSI 27;mod;key~ (xterm modifyOtherKeys) and CSI key;mod u
// (kitty, tmux extended keys).
//
// Fallbacks for keys that many terminals cannot send:
//   Ctrl-Enter   LF (Ctrl-J)
//   Ctrl-Esc     Ctrl-X
//   F1, F2       Esc 1, Esc 2 (or Alt-1, Alt-2)
//   Ctrl-PgUp    Ctrl-Home      Ctrl-PgDn   Ctrl-End
//
// A lone Esc cannot be told from the start of a sequence until the line has been
// silent for a moment: when pending() is true after the bytes so far, the caller
// waits up to kEscTimeoutMs for more and then calls expire(). While the answers to
// the start-up queries are awaited it waits longer (kReplyTimeoutMs from the
// queries), so that an answer cut in pieces by a slow line is not taken for keys.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace kel::screen {

constexpr int kEscTimeoutMs = 40;
constexpr int kReplyTimeoutMs = 2000;

// The Linux console's application keypad sends SS3 S for keypad minus, which
// every other terminal sends for F4.
enum class KeyboardProfile { Standard, LinuxConsole };

// The profile for a TERM value.
KeyboardProfile keyboard_profile(std::string_view term);

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyboardProfile profile = KeyboardProfile::Standard) : profile_(profile) {}

  // Bytes in the order read; a read may end inside a sequence.
  void feed(std::string_view bytes);
  // The next decoded key, or 0 when none is ready.
  int next();
  // Bytes wait for the rest of a sequence (or for the silence that ends a lone Esc).
  bool pending() const { return !buffer_.empty(); }
  // The line has been silent since the last feed: what is buffered is complete.
  void expire();
  // Whether the terminal has answered the kitty keyboard protocol query; cleared by
  // the call.
  bool take_kitty_reply();
  // The terminal has been asked for its primary device attributes, the last of the
  // start-up queries: awaiting_reply() holds until the answer has been read. Every
  // terminal answers it, so once it is in, every answer is.
  void expect_reply() { awaiting_reply_ = true; }
  bool awaiting_reply() const { return awaiting_reply_; }

 private:
  void decode(bool complete);
  bool skip();

  KeyboardProfile profile_;
  std::string buffer_;
  std::deque<int> keys_;
  bool kitty_reply_ = false;
  bool awaiting_reply_ = false;
  bool skipping_ = false;
  bool skipped_answer_ = false;
};

}  // namespace kel::screen

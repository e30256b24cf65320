#include "services/screen/key_decoder.h"

#include "services/cp437.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "services/screen/grid.h"
#include "services/screen/keys.h"

namespace kel::screen {
namespace {

struct Sequence {
  std::string_view bytes;
  int code;  // 0: known, and deliberately ignored
};

// Every unmodified form. A modified form (CSI 1;5H, CSI 5;5~, rxvt's CSI 5^) is
// looked up by its unmodified form, then its modifier is applied (kModified).
constexpr Sequence kSequences[] = {
    // Control bytes that are keys of their own; the other Ctrl-letters follow the
    // general rule. LF is how every terminal can send Ctrl-Enter, and Ctrl-X stands
    // in for Ctrl-Esc, which most terminals cannot send.
    {"\r", key::Enter},
    {"\n", key::CtrlEnter},
    {"\t", key::Tab},
    {"\x7f", key::Backspace},
    {"\x08", key::Backspace},
    {"\x18", key::CtrlEsc},
    // Cursor keys, normal and application cursor mode.
    {"\033[A", key::Up},
    {"\033[B", key::Down},
    {"\033[C", key::Right},
    {"\033[D", key::Left},
    {"\033OA", key::Up},
    {"\033OB", key::Down},
    {"\033OC", key::Right},
    {"\033OD", key::Left},
    {"\033[H", key::Home},
    {"\033[F", key::End},
    {"\033OH", key::Home},
    {"\033OF", key::End},
    {"\033[E", 0},  // keypad 5 with Num Lock off
    {"\033OE", 0},
    // Editing keys; 1~/4~ from the Linux console, 7~/8~ from rxvt.
    {"\033[1~", key::Home},
    {"\033[2~", key::Ins},
    {"\033[3~", key::Del},
    {"\033[4~", key::End},
    {"\033[5~", key::PgUp},
    {"\033[6~", key::PgDn},
    {"\033[7~", key::Home},
    {"\033[8~", key::End},
    {"\033[Z", key::ShiftTab},
    // Function keys: SS3 (xterm), CSI with a letter (kitty), CSI n~ (VT220, rxvt),
    // CSI [ letter (Linux console).
    {"\033OP", key::f(1)},
    {"\033OQ", key::f(2)},
    {"\033OR", key::f(3)},
    {"\033OS", key::f(4)},
    {"\033[P", key::f(1)},
    {"\033[Q", key::f(2)},
    {"\033[S", key::f(4)},
    {"\033[11~", key::f(1)},
    {"\033[12~", key::f(2)},
    {"\033[13~", key::f(3)},
    {"\033[14~", key::f(4)},
    {"\033[15~", key::f(5)},
    {"\033[17~", key::f(6)},
    {"\033[18~", key::f(7)},
    {"\033[19~", key::f(8)},
    {"\033[20~", key::f(9)},
    {"\033[21~", key::f(10)},
    {"\033[23~", key::f(11)},
    {"\033[24~", key::f(12)},
    {"\033[[A", key::f(1)},
    {"\033[[B", key::f(2)},
    {"\033[[C", key::f(3)},
    {"\033[[D", key::f(4)},
    {"\033[[E", key::f(5)},
    // The keypad in application mode (turned on at start so that keypad minus and
    // plus are keys of their own).
    {"\033Om", key::KeypadMinus},
    {"\033Ok", key::KeypadPlus},
    {"\033Ol", key::KeypadPlus},  // the VT220 keypad's comma, where the PC has plus
    {"\033OM", key::Enter},
    {"\033Oj", '*'},
    {"\033Oo", '/'},
    {"\033OX", '='},
    {"\033On", '.'},
    {"\033Op", '0'},
    {"\033Oq", '1'},
    {"\033Or", '2'},
    {"\033Os", '3'},
    {"\033Ot", '4'},
    {"\033Ou", '5'},
    {"\033Ov", '6'},
    {"\033Ow", '7'},
    {"\033Ox", '8'},
    {"\033Oy", '9'},
};

// The Linux console's application keypad, where it differs.
constexpr Sequence kLinuxConsole[] = {
    {"\033OS", key::KeypadMinus},
    {"\033OR", '*'},
    {"\033OQ", '/'},
    {"\033OP", 0},  // Num Lock
};

// Modifier bits of the reports (the wire value is 1 + these bits).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;
constexpr int kLockBits = 64 | 128;  // Caps Lock, Num Lock: not modifiers of the key

struct ModifiedKey {
  int base;
  int mods;
  int code;
};

constexpr ModifiedKey kModified[] = {
    {key::Enter, kCtrl, key::CtrlEnter},
    {key::Esc, kCtrl, key::CtrlEsc},
    {key::Tab, kShift, key::ShiftTab},
    {key::PgUp, kCtrl, key::CtrlPgUp},
    {key::PgDn, kCtrl, key::CtrlPgDn},
    // For terminals that keep Ctrl-PgUp and Ctrl-PgDn for their tabs.
    {key::Home, kCtrl, key::CtrlPgUp},
    {key::End, kCtrl, key::CtrlPgDn},
};

std::optional<int> lookup(std::string_view bytes, KeyboardProfile profile) {
  if (profile == KeyboardProfile::LinuxConsole) {
    for (const Sequence& s : kLinuxConsole)
      if (s.bytes == bytes) return s.code;
  }
  for (const Sequence& s : kSequences)
    if (s.bytes == bytes) return s.code;
  return std::nullopt;
}

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A control byte (0x00-0x1F, 0x7F) typed on its own.
int control_key(unsigned char byte) {
  if (auto code = lookup(std::string_view(reinterpret_cast<const char*>(&byte), 1), {})) return *code;
  if (byte >= 1 && byte <= 26) return key::ctrl(char('a' + byte - 1));
  return 0;
}

// Esc followed by a character: Alt-letters, and Esc 1 / Esc 2 for F1 / F2.
int alt_key(int c) {
  if (is_letter(c)) return key::alt(char(c));
  if (c == '1') return key::f(1);
  if (c == '2') return key::f(2);
  return 0;
}

// A key as the reports name it: a Unicode code point, or one of the C0 codes.
int unicode_key(long k) {
  switch (k) {
    case 27: return key::Esc;
    case 13: return key::Enter;
    case 9: return key::Tab;
    case 8:
    case 127: return key::Backspace;
  }
  if (k >= 32 && k <= 126) return int(k);
  if (k >= 128 && k <= 0x10FFFF) {
    const int c = cp437::from_unicode(char32_t(k));
    return key::printable(c) ? c : 0;
  }
  return 0;
}

// A key with modifier bits. Modifiers the program has no key for make the key
// unknown (0), except Shift on a key that is not a character.
int apply_modifiers(int base, int mods) {
  mods &= ~kLockBits;
  if (base == 0 || mods == 0) return base;
  for (const ModifiedKey& m : kModified)
    if (m.base == base && m.mods == mods) return m.code;
  if (is_letter(base)) {
    if (mods == kShift) return base & ~0x20;
    if ((mods & ~kShift) == kCtrl) return control_key(uint8_t(base & 0x1f));
    if ((mods & ~kShift) == kAlt) return key::alt(char(base));
  }
  if (mods == kAlt) return alt_key(base);
  if (mods == kShift && !key::printable(base)) return base;
  return 0;
}

enum class Reply { None, Kitty, DeviceAttributes };

struct Match {
  size_t length;  // 0: incomplete, wait for more
  int code;       // 0: swallowed
  Reply reply = Reply::None;
  bool overlong = false;  // the rest of the sequence is still to come: skip it
};
constexpr Match kIncomplete{0, 0};
// Longer than any key. A longer sequence (a terminal's reply with many parameters)
// is not kept: its bytes are skipped up to its final byte.
constexpr size_t kMaxSequence = 32;
constexpr Match kOverlong{kMaxSequence, 0, Reply::None, true};

bool is_param(char c) { return c >= 0x30 && c <= 0x3f; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2f; }
bool is_final(char c) { return c >= 0x40 && c <= 0x7e; }

// The numbers of a parameter string "a;b;c" (sub-parameters after ':' ignored);
// -1 where one is left out.
std::array<long, 3> numbers(std::string_view params) {
  std::array<long, 3> n{-1, -1, -1};
  size_t index = 0;
  bool in_sub = false;
  for (char c : params) {
    if (c == ';') {
      if (++index == n.size()) break;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      n[index] = std::min(std::max(n[index], 0L) * 10 + (c - '0'), 0x7fffffffL);
    }
  }
  return n;
}

int mods_of(long wire) { return wire > 1 ? int(wire - 1) : 0; }

Match csi_key(std::string_view body, char final, size_t length, KeyboardProfile profile) {
  if (!body.empty() && body[0] >= 0x3c) {  // private marker: a reply to a query of ours
    Reply reply = Reply::None;
    if (body[0] == '?' && final == 'u') reply = Reply::Kitty;
    if (body[0] == '?' && final == 'c') reply = Reply::DeviceAttributes;
    return {length, 0, reply};
  }
  if (std::any_of(body.begin(), body.end(), is_intermediate)) return {length, 0};
  const auto n = numbers(body);
  if (final == 'u') return {length, apply_modifiers(unicode_key(n[0]), mods_of(n[1]))};
  if (final == '~' && n[0] == 27) return {length, apply_modifiers(unicode_key(n[2]), mods_of(n[1]))};

  std::string base = "\033[";
  int mods = mods_of(n[1]);
  switch (final) {
    case '^': mods = kCtrl; break;  // rxvt's modified editing keys
    case '$': mods = kShift; break;
    case '@': mods = kCtrl | kShift; break;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    base += std::to_string(std::max(n[0], 0L)) + '~';
  } else {
    base += final;
  }
  const auto code = lookup(base, profile);
  return {length, code ? apply_modifiers(*code, mods) : 0};
}

Match match_csi(std::string_view b, bool complete, KeyboardProfile profile) {
  if (b.size() > 2 && b[2] == '[') {  // Linux console function keys: ESC [ [ letter
    if (b.size() < 4) return complete ? Match{b.size(), 0} : kIncomplete;
    return {4, lookup(b.substr(0, 4), profile).value_or(0)};
  }
  for (size_t i = 2; i < b.size(); ++i) {
    if (is_final(b[i])) return csi_key(b.substr(2, i - 2), b[i], i + 1, profile);
    // A byte that cannot continue the sequence ends it unread; it counts on its own.
    if (!is_param(b[i]) && !is_intermediate(b[i])) return {i, 0};
    if (i >= kMaxSequence) return kOverlong;
  }
  return complete ? Match{b.size(), 0} : kIncomplete;
}

Match match_ss3(std::string_view b, bool complete, KeyboardProfile profile) {
  size_t i = 2;
  while (i < b.size() && is_param(b[i])) {
    if (++i >= kMaxSequence) return kOverlong;
  }
  if (i == b.size()) {
    if (!complete) return kIncomplete;
    if (b.size() == 2) return {2, key::alt('O')};
    return {b.size(), 0};
  }
  if (!is_final(b[i])) return i == 2 ? Match{2, key::alt('O')} : Match{i, 0};
  // A modifier may stand between SS3 and the letter (ESC O 5 P).
  const auto n = numbers(b.substr(2, i - 2));
  const long wire = n[1] >= 0 ? n[1] : n[0];
  const auto code = lookup(std::string{"\033O"} + b[i], profile);
  return {i + 1, code ? apply_modifiers(*code, mods_of(wire)) : 0};
}

Match match_escape(std::string_view b, bool complete, KeyboardProfile profile) {
  if (b.size() == 1) return complete ? Match{1, key::Esc} : kIncomplete;
  if (b[1] == '[') return match_csi(b, complete, profile);
  if (b[1] == 'O') return match_ss3(b, complete, profile);
  if (int alt = alt_key(b[1])) return {2, alt};
  // Esc and a key with no Alt form (another Esc, Enter ...): Esc, then that key.
  return {1, key::Esc};
}

Match match_utf8(std::string_view b, bool complete) {
  const auto lead = uint8_t(b[0]);
  const size_t len = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 && lead <= 0xef ? 3
                     : lead >= 0xc2 && lead <= 0xdf ? 2 : 0;
  if (len == 0) return {1, 0};
  for (size_t i = 1; i < std::min(len, b.size()); ++i)
    if ((uint8_t(b[i]) & 0xc0) != 0x80) return {i, 0};
  if (b.size() < len) return complete ? Match{b.size(), 0} : kIncomplete;
  char32_t u = lead & (0x7f >> len);
  for (size_t i = 1; i < len; ++i) u = (u << 6) | (uint8_t(b[i]) & 0x3f);
  return {len, unicode_key(long(u))};
}

Match match(std::string_view b, bool complete, KeyboardProfile profile) {
  const auto c = uint8_t(b[0]);
  if (c == 0x1b) return match_escape(b, complete, profile);
  if (c >= 0x80) return match_utf8(b, complete);
  if (c < 0x20 || c == 0x7f) return {1, control_key(c)};
  return {1, c};
}

}  // namespace

KeyboardProfile keyboard_profile(std::string_view term) {
  return term.starts_with("linux") ? KeyboardProfile::LinuxConsole : KeyboardProfile::Standard;
}

void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  decode(false);
}

int KeyDecoder::next() {
  if (keys_.empty()) return 0;
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

void KeyDecoder::expire() { decode(true); }

bool KeyDecoder::take_kitty_reply() { return std::exchange(kitty_reply_, false); }

void KeyDecoder::decode(bool complete) {
  while (!buffer_.empty()) {
    if (skipping_ && !skip()) return;
    const Match m = match(buffer_, complete, profile_);
    if (m.length == 0) return;
    kitty_reply_ |= m.reply == Reply::Kitty;
    if (m.reply == Reply::DeviceAttributes) awaiting_reply_ = false;
    if (m.code != 0) keys_.push_back(m.code);
    skipping_ = m.overlong;
    // An overlong answer to a query of ours is told by its marker and final byte.
    skipped_answer_ = m.overlong && buffer_.starts_with("\033[?");
    buffer_.erase(0, m.length);
  }
}

// Drops the rest of an overlong sequence: its parameter and intermediate bytes and
// the final byte that ends it. False while the end has not come yet.
bool KeyDecoder::skip() {
  const auto end = std::find_if(buffer_.begin(), buffer_.end(),
                                [](char c) { return !is_param(c) && !is_intermediate(c); });
  if (end == buffer_.end()) {
    buffer_.clear();
    return false;
  }
  if (skipped_answer_ && *end == 'c') awaiting_reply_ = false;
  buffer_.erase(buffer_.begin(), is_final(*end) ? end + 1 : end);
  skipping_ = false;
  return true;
}

}  // namespace kel::screen

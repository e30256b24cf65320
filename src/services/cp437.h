// The PC character set, code page 437, and Unicode. One table serves the screen
// (what the terminal shows) and the data files (text stored as UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel::cp437 {

// The code point of a byte. Control bytes give the glyphs the PC shows for them;
// 0x00 gives the visible "symbol for null", so that every byte has a code point of
// its own and text survives a round trip.
char32_t to_unicode(uint8_t byte);
// The byte of a code point; -1 when the code page has none. Code points below 0x80
// are their own bytes.
int from_unicode(char32_t code_point);
// Appends the UTF-8 form of a code point of the code page (all below U+10000).
void append_utf8(char32_t code_point, std::string& out);

// The first character of UTF-8 `text` and the bytes it takes; length 0 when the
// bytes there are no valid UTF-8: a continuation byte without a lead, a lead
// without its continuations, an overlong form (C0 80 for U+0000), a surrogate, a
// code point beyond U+10FFFF. REQUIRES: `text` is not empty.
struct Utf8Char {
  char32_t code_point;
  size_t length;
};
Utf8Char decode_utf8(std::string_view text);

}  // namespace kel::cp437

/*
 * Converts record text between code page 437 bytes and UTF-8. Going out, bytes outside printable
 * ASCII are looked up in a table built once, on first use; coming back, the leading ASCII run is
 * copied whole and the rest is decoded character by character until the text or the width ends.
 */
#include "services/records/text_codec.h"

#include "services/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kel::records::text_codec {
namespace {

struct Tables {
  std::array<std::string, 256> utf8{};
  Tables() {
    for (int b = 0; b < 256; ++b) kel::cp437::append_utf8(kel::cp437::to_unicode(uint8_t(b)), utf8[b]);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

void append_utf8(std::string_view text, std::string& out) {
  const Tables& t = tables();
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
    } else {
      out += t.utf8[c];
    }
  }
}

size_t to_cp437(std::string_view utf8, char* out, size_t width) {
  // Most stored text is plain ASCII: copy that run at once, found eight bytes at a
  // time.
  size_t n = 0;
  size_t limit = std::min(utf8.size(), width);
  for (uint64_t x; n + 8 <= limit; n += 8) {
    std::memcpy(&x, utf8.data() + n, 8);
    // A high bit in any of the eight bytes means the ASCII run ends here; the next loop finds the
    // exact byte.
    if (x & 0x8080808080808080) break;
  }
  while (n < limit && uint8_t(utf8[n]) < 0x80) ++n;
  std::memcpy(out, utf8.data(), n);
  size_t i = n;
  while (i < utf8.size() && n < width) {
    auto c = uint8_t(utf8[i]);
    if (c < 0x80) {
      out[n++] = char(c);
      ++i;
      continue;
    }
    uint32_t cp = 0;
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > utf8.size()) {
      cp = 0xFFFF;  // a stray byte
      len = 1;
    } else {
      // For C3 A9, len is 2: C3 & 1F gives 3, then (3 << 6) | 29 hex gives E9, U+00E9.
      cp = c & (0xFF >> (len + 1));
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
    }
    int b = kel::cp437::from_unicode(cp);
    out[n++] = b >= 0 ? char(b) : '?';
    i += len;
  }
  return n;
}

}  // namespace kel::records::text_codec

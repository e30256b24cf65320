#include "services/records/record_image.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "services/records/field_values.h"

namespace kel::records {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Eight bytes upper-cased at once: a byte whose high bit is clear and whose low
// seven bits reach 'a' but not past 'z' loses its 0x20 bit. The sums stay within
// each byte, as no seven-bit value plus 0x1F carries out of it.
uint64_t upper8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const uint64_t low7 = x & ~kHighs;
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);
  const uint64_t lower = (from_a ^ past_z) & ~x & kHighs;
  return x ^ (lower >> 2);
}

void put_upper(const char* src, size_t n, char* out) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, src + i, 8);
    x = upper8(x);
    std::memcpy(out + i, &x, 8);
  }
  for (; i < n; ++i) out[i] = upper(src[i]);
}

}  // namespace

// Every lookup and every record a report reads makes one: written in place, not
// a character at a time.
std::string key_value(const Layout& layout, const KeySpec& key, const char* image) {
  size_t length = 0;
  for (int c : key.components) length += layout.fields[size_t(c)].length;
  std::string value(length, '\0');
  char* out = value.data();
  for (int c : key.components) {
    const FieldSpec& f = layout.fields[size_t(c)];
    if (f.type == FieldType::String) {
      put_upper(image + f.offset, f.length, out);
    } else {
      // Numbers compare as numbers: sign bit flipped, most significant byte first.
      uint64_t v = uint64_t(read_int(image + f.offset, f.length)) ^ (uint64_t(1) << (8 * f.length - 1));
      for (size_t i = 0; i < f.length; ++i) out[i] = char(uint8_t(v >> (8 * (f.length - 1 - i))));
    }
    out += f.length;
  }
  return value;
}

std::vector<KeyId> stale_keys(const Layout& layout, const char* image,
                              const std::function<std::string_view(size_t key)>& stored) {
  std::vector<KeyId> stale;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    if (stored(k) != key_value(layout, layout.keys[k], image)) stale.push_back(KeyId(k));
  }
  return stale;
}

void clear_record(const Layout& layout, char* image, int sign) {
  for (const FieldSpec& f : layout.fields) {
    char* dst = image + f.offset;
    if (f.type == FieldType::String) {
      std::memset(dst, sign > 0 ? 0xFF : sign < 0 ? 0x00 : ' ', f.length);
    } else {
      int64_t hi = f.length == 2 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
      int64_t lo = f.length == 2 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
      write_int(dst, f.length, sign > 0 ? hi : sign < 0 ? lo : 0);
    }
  }
}

}  // namespace kel::records

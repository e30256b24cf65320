#include "services/records/field_values.h"

#include <cstring>

#include "services/records/cp437.h"

namespace kel::records {

int64_t read_int(const char* p, size_t length) {
  uint32_t v = 0;
  for (size_t i = 0; i < length; ++i) v |= uint32_t(uint8_t(p[i])) << (8 * i);
  return length == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v));
}

void write_int(char* p, size_t length, int64_t value) {
  auto v = uint64_t(value);
  for (size_t i = 0; i < length; ++i) p[i] = char(uint8_t(v >> (8 * i)));
}

void stored_text(const FieldSpec& f, const char* image, std::string& out) {
  const char* src = image + f.offset;
  size_t n = f.length;
  while (n > 0 && src[n - 1] == ' ') --n;
  cp437::append_utf8({src, n}, out);
}

void load_text(const FieldSpec& f, const char* utf8, size_t bytes, char* image) {
  char* dst = image + f.offset;
  size_t n = utf8 ? cp437::to_cp437({utf8, bytes}, dst, f.length) : 0;
  std::memset(dst + n, ' ', f.length - n);
}

}  // namespace kel::records

#include "services/records/pg_codec.h"

#include <cstring>

#include "services/records/cp437.h"
#include "services/records/record_codec.h"

namespace kel::records {

void add_fields(PgParams& params, const Layout& layout, const char* image) {
  for (const FieldSpec& f : layout.fields) {
    const char* src = image + f.offset;
    if (f.type == FieldType::String) {
      size_t n = f.length;
      while (n > 0 && src[n - 1] == ' ') --n;
      std::string text;
      cp437::append_utf8({src, n}, text);
      params.text(std::move(text));
    } else {
      uint32_t v = 0;
      for (size_t i = 0; i < f.length; ++i) v |= uint32_t(uint8_t(src[i])) << (8 * i);
      params.number(f.length == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v)));
    }
  }
}

void add_keys(PgParams& params, const Layout& layout, const char* image) {
  for (const KeySpec& k : layout.keys) params.bytes(key_value(layout, k, image));
}

void read_record(const PGresult* r, int row, int first, const Layout& layout, char* image) {
  int col = first;
  for (const FieldSpec& f : layout.fields) {
    char* dst = image + f.offset;
    if (f.type == FieldType::String) {
      size_t n = PQgetisnull(r, row, col) ? 0 : cp437::to_cp437(pg_bytes(r, row, col), dst, f.length);
      std::memset(dst + n, ' ', f.length - n);
    } else {
      uint64_t v = PQgetisnull(r, row, col) ? 0 : uint64_t(pg_number(r, row, col));
      for (size_t i = 0; i < f.length; ++i) dst[i] = char(uint8_t(v >> (8 * i)));
    }
    ++col;
  }
}

}  // namespace kel::records

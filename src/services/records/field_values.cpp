/*
 * Converts string fields between the blank-padded CP437 of a record image and the trimmed UTF-8 of
 * a column.
 */
#include "services/records/field_values.h"

#include <cstring>

#include "services/records/text_codec.h"

namespace kel::records {

void stored_text(const FieldSpec& f, const char* image, std::string& out) {
  const char* src = image + f.offset;
  size_t n = f.length;
  while (n > 0 && src[n - 1] == ' ') --n;
  text_codec::append_utf8({src, n}, out);
}

void load_text(const FieldSpec& f, const char* utf8, size_t bytes, char* image) {
  char* dst = image + f.offset;
  size_t n = utf8 ? text_codec::to_cp437({utf8, bytes}, dst, f.length) : 0;
  // With a length of 10 and 3 bytes converted, 7 blanks follow.
  std::memset(dst + n, ' ', f.length - n);
}

}  // namespace kel::records

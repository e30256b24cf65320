// A field of a record image as either store keeps it in its column: a number as
// its value, a string without its trailing blanks in UTF-8 (CP437 in the image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/records/layout.h"
#include "services/values.h"  // read_int, write_int

namespace kel::records {

// Appends the stored text of string field `f` of `image` to `out`.
void stored_text(const FieldSpec& f, const char* image, std::string& out);
// String field `f` of `image` from its stored text: CP437 at full width,
// blank-padded. No text (a NULL in a damaged file) reads as blanks.
void load_text(const FieldSpec& f, const char* utf8, size_t bytes, char* image);

}  // namespace kel::records

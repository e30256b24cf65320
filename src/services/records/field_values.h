// A field of a record image as either store keeps it in its column: a number as
// its value, a string without its trailing blanks in UTF-8 (CP437 in the image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/records/indexed_file.h"

namespace kel::records {

// SHORT and LONG fields: little-endian, `length` 2 or 4 bytes.
int64_t read_int(const char* p, size_t length);
void write_int(char* p, size_t length, int64_t value);

// Appends the stored text of string field `f` of `image` to `out`.
void stored_text(const FieldSpec& f, const char* image, std::string& out);
// String field `f` of `image` from its stored text: CP437 at full width,
// blank-padded. No text (a NULL in a damaged file) reads as blanks.
void load_text(const FieldSpec& f, const char* utf8, size_t bytes, char* image);

}  // namespace kel::records

#include "services/records/pg_codec.h"

#include <charconv>

#include "services/records/field_values.h"
#include "services/records/record_image.h"

namespace kel::records {

void add_fields(PgParams& params, const Layout& layout, const char* image) {
  for (const FieldSpec& f : layout.fields) {
    if (f.type == FieldType::String) {
      std::string text;
      stored_text(f, image, text);
      params.text(std::move(text));
    } else {
      params.number(read_int(image + f.offset, f.length));
    }
  }
}

void add_keys(PgParams& params, const Layout& layout, const char* image) {
  for (const KeySpec& k : layout.keys) params.bytes(key_value(layout, k, image));
}

namespace {

// COPY's text form: a backslash, a tab, a line end or a carriage return in a value
// is written as its escape.
void append_escaped(std::string& out, std::string_view value) {
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

}  // namespace

void append_copy_row(std::string& out, const Layout& layout, const char* image) {
  static const char* kHex = "0123456789abcdef";
  std::string text;
  bool first = true;
  for (const FieldSpec& f : layout.fields) {
    if (!first) out += '\t';
    first = false;
    if (f.type == FieldType::String) {
      text.clear();
      stored_text(f, image, text);
      append_escaped(out, text);
    } else {
      out += std::to_string(read_int(image + f.offset, f.length));
    }
  }
  for (const KeySpec& k : layout.keys) {
    out += "\t\\\\x";  // bytea's hex input, its backslash escaped for COPY
    for (unsigned char c : key_value(layout, k, image)) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += '\n';
}

void read_record(const PGresult* r, int row, int first, const Layout& layout, char* image) {
  // A NULL (in a damaged table) comes as no bytes, and reads as an empty value:
  // blanks, or 0. One result has one form.
  const bool text = PQfformat(r, first) == 0;
  int col = first;
  for (const FieldSpec& f : layout.fields) {
    const char* value = PQgetvalue(r, row, col);
    const int length = PQgetlength(r, row, col);
    if (f.type == FieldType::String) {
      load_text(f, value, size_t(length), image);
    } else if (length == 0) {
      write_int(image + f.offset, f.length, 0);
    } else if (text) {
      int64_t v = 0;
      std::from_chars(value, value + length, v);
      write_int(image + f.offset, f.length, v);
    } else {
      write_int(image + f.offset, f.length, pg_number(r, row, col));
    }
    ++col;
  }
}

}  // namespace kel::records

#include "services/records/pg_codec.h"

#include "services/records/field_values.h"
#include "services/records/record_codec.h"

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

void read_record(const PGresult* r, int row, int first, const Layout& layout, char* image) {
  int col = first;
  for (const FieldSpec& f : layout.fields) {
    if (PQgetisnull(r, row, col)) {
      f.type == FieldType::String ? load_text(f, nullptr, 0, image) : write_int(image + f.offset, f.length, 0);
    } else if (f.type == FieldType::String) {
      std::string_view text = pg_bytes(r, row, col);
      load_text(f, text.data(), text.size(), image);
    } else {
      write_int(image + f.offset, f.length, pg_number(r, row, col));
    }
    ++col;
  }
}

}  // namespace kel::records

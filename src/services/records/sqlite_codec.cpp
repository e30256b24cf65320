/*
 * Moves one record at a time between its fixed-offset image and SQLite's parameters or columns.
 * Writing and reading both walk layout.fields in order, so the statement must name its columns in
 * that order too. The SQL key function rebuilds a partial image and passes it to key_value(), the
 * same routine bind_record() uses, so both ways give the same key bytes.
 */
#include "services/records/sqlite_codec.h"

#include <cstdint>
#include <string>

#include "services/records/field_values.h"
#include "services/records/record_image.h"

namespace kel::records {
namespace {

// kelvanor_key(k, component, ...): the key value of key k of the layout from the
// stored components, as key_value() gives it for the record they came from.
void key_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Layout& layout = *static_cast<const Layout*>(sqlite3_user_data(ctx));
  const int64_t k = sqlite3_value_int64(argv[0]);
  // k is checked before it is used as an index. A key of 2 components needs 3 arguments, k itself
  // included.
  if (k < 0 || size_t(k) >= layout.keys.size() || size_t(argc) != layout.keys[k].components.size() + 1) {
    return sqlite3_result_error(ctx, "kelvanor_key: no such key", -1);
  }
  const KeySpec& key = layout.keys[k];
  // Only the key's components are filled in below; the other fields stay blank.
  std::string image(layout.record_length, ' ');
  for (size_t i = 0; i < key.components.size(); ++i) {
    const FieldSpec& f = layout.fields[key.components[i]];
    sqlite3_value* v = argv[i + 1];
    if (f.type == FieldType::String) {
      // The text is fetched before its length because fetching may convert the value, and the
      // length must be that of the converted text.
      const unsigned char* text = sqlite3_value_text(v);
      load_text(f, reinterpret_cast<const char*>(text), size_t(sqlite3_value_bytes(v)), image.data());
    } else {
      write_int(image.data() + f.offset, f.length, sqlite3_value_int64(v));
    }
  }
  std::string value = key_value(layout, key, image.data());
  sqlite3_result_blob(ctx, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

}  // namespace

int register_key_function(sqlite3* db, const Layout& layout) {
  // -1 accepts any argument count, since keys differ in components. SQLite keeps the bare pointer
  // to the layout, which must outlive the function's use on this connection.
  return sqlite3_create_function_v2(db, "kelvanor_key", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                    const_cast<Layout*>(&layout), key_function, nullptr, nullptr, nullptr);
}

int bind_fields(sqlite3_stmt* stmt, int first, const Layout& layout, const char* image) {
  int p = first;
  std::string text;
  for (const FieldSpec& f : layout.fields) {
    if (f.type == FieldType::String) {
      text.clear();
      stored_text(f, image, text);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because the next string field
      // overwrites `text`.
      sqlite3_bind_text(stmt, p++, text.data(), int(text.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(stmt, p++, read_int(image + f.offset, f.length));
    }
  }
  return p;
}

int bind_record(sqlite3_stmt* stmt, int first, const Layout& layout, const char* image) {
  // Keys continue where the fields ended: from 1, with 3 fields and 2 keys, the keys take 4 and 5
  // and 6 is returned.
  int p = bind_fields(stmt, first, layout, image);
  for (const KeySpec& k : layout.keys) {
    std::string v = key_value(layout, k, image);
    // Bound as a blob, like the search keys in SqliteEntries::read; SQLite never finds a text
    // equal to a blob.
    sqlite3_bind_blob(stmt, p++, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  return p;
}

void read_field(sqlite3_stmt* stmt, int col, const FieldSpec& f, char* image) {
  if (f.type == FieldType::String) {
    load_text(f, reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)), size_t(sqlite3_column_bytes(stmt, col)),
              image);
  } else {
    write_int(image + f.offset, f.length, sqlite3_column_int64(stmt, col));
  }
}

void read_record(sqlite3_stmt* stmt, int first, const Layout& layout, char* image) {
  int col = first;
  for (const FieldSpec& f : layout.fields) read_field(stmt, col++, f, image);
}

}  // namespace kel::records

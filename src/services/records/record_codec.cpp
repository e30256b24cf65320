/*
 * Converts between the fixed-layout record image and what SQLite stores: one column per field,
 * then one blob per key. key_value() is the single definition of a key's bytes; bind_record(),
 * stale_keys() and the SQL function all go through it, so their results can be compared byte for
 * byte. Changing its encoding makes the key values already stored stale.
 */
#include "services/records/record_codec.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "services/records/field_values.h"

namespace kel::records {
namespace {

// Folds only ASCII a to z and passes other bytes through, so a string component keeps its field's
// length and later components start at a fixed offset.
void put_upper(const char* src, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    char c = src[i];
    out.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
  }
}

// kelvanor_key(k, component, ...): the key value of key k of the layout from the
// stored components, as key_value() gives it for the record they came from.
void key_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Layout& layout = *static_cast<const Layout*>(sqlite3_user_data(ctx));
  const int64_t k = sqlite3_value_int64(argv[0]);
  // Checked before any indexing: a key of two components needs exactly three arguments, k among
  // them.
  if (k < 0 || size_t(k) >= layout.keys.size() || size_t(argc) != layout.keys[k].components.size() + 1) {
    return sqlite3_result_error(ctx, "kelvanor_key: no such key", -1);
  }
  const KeySpec& key = layout.keys[k];
  // Only the key's own components are filled in; the rest stays blank, which is enough because
  // key_value() reads no other field.
  std::string image(layout.record_length, ' ');
  for (size_t i = 0; i < key.components.size(); ++i) {
    const FieldSpec& f = layout.fields[key.components[i]];
    sqlite3_value* v = argv[i + 1];
    if (f.type == FieldType::String) {
      // Fetched before the length, as this call may convert the value and sqlite3_value_bytes then
      // counts the converted text.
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
  // The -1 admits any number of arguments, as keys differ in their components; key_function checks
  // the count. SQLite keeps the pointer to the layout, not a copy, so the layout must outlive the
  // function's registration.
  return sqlite3_create_function_v2(db, "kelvanor_key", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                    const_cast<Layout*>(&layout), key_function, nullptr, nullptr, nullptr);
}

std::string key_value(const Layout& layout, const KeySpec& key, const char* image) {
  std::string value;
  for (int c : key.components) {
    const FieldSpec& f = layout.fields[c];
    if (f.type == FieldType::String) {
      put_upper(image + f.offset, f.length, value);
    } else {
      // Numbers compare as numbers: sign bit flipped, most significant byte first.
      uint64_t v = uint64_t(read_int(image + f.offset, f.length)) ^ (uint64_t(1) << (8 * f.length - 1));
      // In a 2-byte field 1 becomes 80 01 and -1 becomes 7F FF, so a plain byte comparison puts -1
      // first.
      for (size_t i = f.length; i-- > 0;) value.push_back(char(uint8_t(v >> (8 * i))));
    }
  }
  return value;
}

std::vector<KeyId> stale_keys(const Layout& layout, const char* image,
                              const std::function<std::string_view(size_t key)>& stored) {
  std::vector<KeyId> stale;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    // Compares the stored bytes with the key made afresh from the image; the stale ids come out in
    // ascending order.
    if (stored(k) != key_value(layout, layout.keys[k], image)) stale.push_back(KeyId(k));
  }
  return stale;
}

int bind_fields(sqlite3_stmt* stmt, int first, const Layout& layout, const char* image) {
  int p = first;
  std::string text;
  for (const FieldSpec& f : layout.fields) {
    if (f.type == FieldType::String) {
      text.clear();
      stored_text(f, image, text);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since `text` is reused for the next field.
      sqlite3_bind_text(stmt, p++, text.data(), int(text.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(stmt, p++, read_int(image + f.offset, f.length));
    }
  }
  // The next free parameter: five fields bound from 1 return 6, where bind_record() puts the first
  // key.
  return p;
}

int bind_record(sqlite3_stmt* stmt, int first, const Layout& layout, const char* image) {
  int p = bind_fields(stmt, first, layout, image);
  for (const KeySpec& k : layout.keys) {
    std::string v = key_value(layout, k, image);
    sqlite3_bind_blob(stmt, p++, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  return p;
}

// The columns from `first` on must be the fields in layout order, as bind_fields() binds them.
void read_record(sqlite3_stmt* stmt, int first, const Layout& layout, char* image) {
  int col = first;
  for (const FieldSpec& f : layout.fields) {
    char* dst = image + f.offset;
    if (f.type == FieldType::String) {
      load_text(f, reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)), size_t(sqlite3_column_bytes(stmt, col)), image);
    } else {
      write_int(dst, f.length, sqlite3_column_int64(stmt, col));
    }
    ++col;
  }
}

// A positive sign fills each field with its highest value, a negative one with its lowest, and 0
// gives blanks and zeros. A 2-byte number thus becomes 32767, -32768 or 0; other lengths take the
// 32-bit limits.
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

// What an indexed file asks of the store that holds its records: the SQLite files
// beside the program, or the tables of a PostgreSQL schema. IndexedFile
// (indexed_file.h) owns the layout, the buffer and the rules that do not depend on
// the store; a store implements every operation of that contract on its own
// storage and sets the error state as the contract says.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/records/error_state.h"
#include "services/records/indexed_file.h"

namespace kel::records {

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  virtual bool is_open() const = 0;
  virtual void open() = 0;
  virtual void create() = 0;
  // Every key and index rebuilt; opens the file first when it is closed.
  virtual void build() = 0;
  virtual void close() = 0;

  virtual void get(KeyId key) = 0;
  virtual void get_by_number(int64_t n) = 0;

  // SET(order): START in a key's order or kRecordOrder.
  virtual void set(KeyId order) = 0;
  // NEXT reads the first entry after (buffer's value, after_number), PREVIOUS the
  // last before (buffer's value, before_number).
  virtual void set_value(KeyId key, int64_t after_number, int64_t before_number) = 0;
  virtual void step(bool forward) = 0;     // NEXT, PREVIOUS
  virtual bool at_end(bool forward) = 0;   // EOF, BOF
  virtual void skip(int64_t n) = 0;

  virtual void add() = 0;
  virtual void put() = 0;
  virtual void erase() = 0;
  virtual void begin_writes() = 0;
  virtual void end_writes(bool commit) = 0;
  virtual bool duplicate(KeyId key) = 0;
  virtual void add_all(const std::function<bool(char* image)>& next) = 0;

  virtual int64_t records() = 0;
  virtual int64_t pointer() const = 0;
};

// The checks a store's operations begin with, the same for every store: false, with
// the error set, when the operation must not go on.
// 37 when the file is not open; 46 while its keys wait for BUILD.
inline bool usable(bool open, bool needs_build) {
  if (!open) {
    set_error(kFileNotOpen);
    return false;
  }
  if (needs_build) {
    set_error(kKeysMustBeRebuilt);
    return false;
  }
  return true;
}

// 38 for a key the layout does not have.
inline bool valid_key(const Layout& layout, KeyId key) {
  if (key < 0 || size_t(key) >= layout.keys.size()) {
    set_error(kInvalidKeyFile);
    return false;
  }
  return true;
}

// A key of the layout or the record-number order.
inline bool valid_order(const Layout& layout, KeyId order) { return order == kRecordOrder || valid_key(layout, order); }

// The SQLite file at `path`.
std::unique_ptr<RecordStore> make_sqlite_store(const Layout& layout, char* buffer, const std::string& path);

}  // namespace kel::records

// What an indexed file asks of the store that holds its records: the SQLite file at
// its path, or its table in a PostgreSQL schema. IndexedFile (indexed_file.h) owns
// the buffer, the current record, the sequential position and every rule that does
// not depend on the store; a store gives the primitives below on its own storage.
// Each returns its outcome (0 or the error code, error_state.h) and sets no error
// state: IndexedFile sets it from what they return.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/records/entry_source.h"
#include "services/records/file_check.h"
#include "services/records/layout.h"

namespace kel::records {

class RecordStore {
 public:
  // Destroying the store closes it, undoing writes not committed.
  virtual ~RecordStore() = default;

  // OPEN: 0, or 46 with the store open for build() only; after any other code the
  // store is closed and only open() or create() may follow.
  virtual int open() = 0;
  // CREATE of a new empty file, which then still has to be opened: 80 when one
  // exists already, which is left as it is.
  virtual int create() = 0;
  // BUILD on the open store: 0 with every key sound, 40 when a unique key finds two
  // records with one value (that key left absent), else the code with nothing
  // written.
  virtual int build() = 0;
  // True when the store knows its keys may have been changed by another program
  // (IndexedFile::written_elsewhere).
  virtual bool written_elsewhere() { return false; }
  // For a store opened to be read only: the verdict of the structural check that
  // runs beside the reads (structure_check.h), waiting for it; 0 when sound or when
  // the store checks nothing beyond its reads.
  virtual int structure_verdict() { return 0; }

  // The first record by number whose key value of `key` is `value`, into `image`;
  // 35 when there is none (`image` untouched).
  virtual int get(KeyId key, const std::string& value, char* image, int64_t& number) = 0;
  // Record `number`; 35 when there is none.
  virtual int get(int64_t number, char* image) = 0;
  // `found`: a record other than `other_than` holds `value` of `key`.
  virtual int find_other(KeyId key, const std::string& value, int64_t other_than, bool& found) = 0;
  virtual int count(int64_t& records) = 0;
  // Every record's key value of `key` and its `fields` (places in the layout's
  // list), in the order the records lie in the store: each written into `image`
  // (record_length bytes, its other fields left as they are), then handed to `each`
  // with the key value. 0 or the error; nullopt from a store that reads these
  // fields no faster than whole records, which are then read in their place.
  virtual std::optional<int> read_fields(KeyId, const std::vector<int>&, char*,
                                         const std::function<void(std::string_view)>&) {
    return std::nullopt;
  }
  // Where the batches of the sequential reads come from.
  virtual EntrySource& entries() = 0;

  // A new record; `number` gets its record number.
  virtual int insert(const char* image, int64_t& number) = 0;
  // Record `number` replaced by `image` while it still holds `as_read`; 43 when
  // another program changed or erased it since, with nothing written.
  virtual int update(int64_t number, const char* image, const char* as_read) = 0;
  virtual int erase(int64_t number, const char* as_read) = 0;
  // ADD of every record `next` writes into the image it is handed, as one
  // transaction that keeps all of them or none.
  virtual int insert_all(const std::function<bool(char* image)>& next) = 0;
  // One transaction over the writes until end_writes(); 32 when another holds the
  // lock. end_writes() without a begin_writes() does nothing.
  virtual int begin_writes() = 0;
  virtual int end_writes(bool commit) = 0;
  // The file's note (indexed_file.h) as committed now, or as the open transaction
  // sees it; empty when there is none. write_note("") removes it.
  virtual int note(std::string& text) = 0;
  virtual int write_note(const std::string& text) = 0;

  // The look inside the stored file that the operations above never take
  // (file_check.h); it reads only, beside an open IndexedFile of the same file.
  virtual FileCheck check(const std::function<void(int64_t)>& progress) = 0;
};

// The store of the file at `path` as database_setting() chooses it now: the
// SQLite file there, or the file's table on the server the setting names.
std::unique_ptr<RecordStore> make_store(const Layout& layout, const std::string& path);

// For the rest of the process, stores open their files to read them only: a SQLite
// file is then never written, not even to recover it (one that needs a recovery
// gives 48 at OPEN, see pending_recovery.h). For the commands that only read.
void open_for_reading_only();
bool opening_for_reading_only();

// REMOVE of the file at `path` with whatever its store keeps beside it: 0, 2 when
// there is none, 5 when it may not be removed.
int remove_stored_file(const std::string& path);

}  // namespace kel::records

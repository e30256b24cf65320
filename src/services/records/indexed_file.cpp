#include "services/records/indexed_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "services/records/error_state.h"
#include "services/records/open_files.h"
#include "services/records/read_snapshot.h"
#include "services/records/record_codec.h"
#include "services/records/schema.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records {
namespace {

// A write that meets another program's lock waits this long before it gives 32.
constexpr int kBusyTimeoutMs = 2000;
// Sequential reads fetch entries ahead in batches that grow while a scan goes on,
// so one NEXT after a SET costs little and a long scan costs one query per
// kMaxBatch entries.
constexpr int kFirstBatch = 4;
constexpr int kMaxBatch = 1024;
// Every commit synced to disk before it returns. Reads go through a memory map of
// the file and a page cache of 16 MiB rather than read(2) copies.
constexpr const char* kConnectionSettings =
    "PRAGMA synchronous = FULL; PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -16384";

// One end of a stretch of an order: entries strictly after (NEXT) or before
// (PREVIOUS) an entry, or nothing beyond the low or high end.
struct Bound {
  enum Kind { Low, Entry, High } kind = Low;
  std::string key;
  int64_t number = 0;
  bool read = false;  // an entry as NEXT or PREVIOUS read it, not a value SET gave

  static Bound low() { return {}; }
  static Bound high() { return {High, {}, 0, false}; }
  static Bound entry(std::string key, int64_t number) { return {Entry, std::move(key), number, false}; }
};

struct Row {
  std::string key;
  int64_t number;
  std::string image;
};

// Entries read ahead from a bound in one direction.
struct Batch {
  bool active = false;
  bool forward = true;
  bool complete = false;  // the order has no entries beyond the last row
  int limit = kFirstBatch;
  uint64_t generation = 0;
  uint64_t snapshot = 0;
  int64_t data_version = 0;
  // Rows [0, count) hold the batch; rows beyond keep their storage for the next.
  std::vector<Row> rows;
  size_t count = 0;
  size_t next = 0;
};

// The statements that read one order in both directions, from an end or a bound.
// Past an entry of a key (unique values) that was read, the key value alone bounds
// the rest: a plain range that costs less per row than comparing (value, number).
struct OrderReads {
  Statement forward_all, forward_from, backward_all, backward_from;
  Statement forward_past_value, backward_past_value;  // keys only
};

bool is_writable(const std::string& path, const struct stat& st) {
  // A file without any write permission is read-only for everyone, root included,
  // as a DOS read-only attribute would be.
  return (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

void remove_side_files(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

}  // namespace

struct IndexedFile::Impl {
  const Layout& layout;
  char* buffer;
  std::string path;
  std::string registered;  // canonical path while open
  sqlite3* db = nullptr;
  bool needs_build = false;
  int64_t current = 0;

  Statement insert, update, remove, by_number, count;
  ReadSnapshot reads;
  std::vector<Statement> by_key, duplicate_of;
  std::vector<OrderReads> orders;  // [0] record order, [k + 1] key k

  KeyId order = kRecordOrder;
  Bound after;   // NEXT reads the first entry after it
  Bound before;  // PREVIOUS reads the last entry before it
  Batch batch;
  uint64_t generation = 0;  // bumped by every write of this object

  Impl(const Layout& l, void* b, std::string p)
      : layout(l), buffer(static_cast<char*>(b)), path(p.empty() ? std::string(l.file_name) : std::move(p)) {}

  // ---- opening and closing ----

  int connect(int flags) {
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      disconnect();
      return sqlite_error(rc);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return kOk;
  }

  void disconnect() {
    insert = {};
    update = {};
    remove = {};
    by_number = {};
    count = {};
    reads.release();
    by_key.clear();
    duplicate_of.clear();
    orders.clear();
    sqlite3_close_v2(db);
    db = nullptr;
    if (!registered.empty()) open_files::drop(registered);
    registered.clear();
    needs_build = false;
    current = 0;
    batch = {};
    order = kRecordOrder;
    after = {};
    before = Bound::high();
  }

  void registered_open() {
    registered = open_files::canonical(path);
    open_files::add(registered);
  }

  std::string select_list(const std::string& key_column) const {
    std::string s = "SELECT \"RECNO\", " + key_column;
    for (const FieldSpec& f : layout.fields) s += ", " + schema::quoted(f.name);
    return s + " FROM " + schema::table(layout);
  }

  int prepare_all() {
    std::string t = schema::table(layout);
    std::string columns, values, sets;
    int p = 1;
    for (const FieldSpec& f : layout.fields) {
      columns += (p > 1 ? ", " : "") + schema::quoted(f.name);
      values += (p > 1 ? ", ?" : "?") + std::to_string(p);
      sets += (p > 1 ? ", " : "") + schema::quoted(f.name) + " = ?" + std::to_string(p);
      ++p;
    }
    for (const KeySpec& k : layout.keys) {
      columns += ", " + schema::quoted(k.name);
      values += ", ?" + std::to_string(p);
      sets += ", " + schema::quoted(k.name) + " = ?" + std::to_string(p);
      ++p;
    }
    int rc = SQLITE_OK;
    auto prep = [&](Statement& s, const std::string& sql) {
      if (rc == SQLITE_OK) rc = s.prepare(db, sql);
    };
    prep(insert, "INSERT INTO " + t + " (" + columns + ") VALUES (" + values + ")");
    prep(update, "UPDATE " + t + " SET " + sets + " WHERE \"RECNO\" = ?" + std::to_string(p));
    prep(remove, "DELETE FROM " + t + " WHERE \"RECNO\" = ?1");
    prep(by_number, select_list("NULL") + " WHERE \"RECNO\" = ?1");
    prep(count, "SELECT value FROM kelvanor WHERE name = 'records'");
    if (rc == SQLITE_OK) rc = reads.prepare(db);
    by_key.resize(layout.keys.size());
    duplicate_of.resize(layout.keys.size());
    orders.resize(layout.keys.size() + 1);
    for (size_t k = 0; k <= layout.keys.size(); ++k) {
      bool record_order = k == 0;
      std::string key = record_order ? "\"RECNO\"" : schema::quoted(layout.keys[k - 1].name);
      std::string entry = record_order ? "\"RECNO\"" : "(" + key + ", \"RECNO\")";
      std::string bound = record_order ? "?2" : "(?1, ?2)";
      std::string up = record_order ? " ORDER BY \"RECNO\"" : " ORDER BY " + key + ", \"RECNO\"";
      std::string down = record_order ? " ORDER BY \"RECNO\" DESC" : " ORDER BY " + key + " DESC, \"RECNO\" DESC";
      std::string sel = select_list(key);
      OrderReads& o = orders[k];
      prep(o.forward_all, sel + up + " LIMIT ?3");
      prep(o.forward_from, sel + " WHERE " + entry + " > " + bound + up + " LIMIT ?3");
      prep(o.backward_all, sel + down + " LIMIT ?3");
      prep(o.backward_from, sel + " WHERE " + entry + " < " + bound + down + " LIMIT ?3");
      if (!record_order && layout.keys[k - 1].unique) {
        prep(o.forward_past_value, sel + " WHERE " + key + " > ?1" + up + " LIMIT ?3");
        prep(o.backward_past_value, sel + " WHERE " + key + " < ?1" + down + " LIMIT ?3");
      }
      if (!record_order) {
        prep(by_key[k - 1], select_list("NULL") + " WHERE " + key + " = ?1 ORDER BY \"RECNO\" LIMIT 1");
        prep(duplicate_of[k - 1], "SELECT 1 FROM " + t + " WHERE " + key + " = ?1 AND \"RECNO\" <> ?2 LIMIT 1");
      }
    }
    return rc == SQLITE_OK ? kOk : kInvalidDataFile;
  }

  void open() {
    if (db) return set_error(kFileAlreadyOpen);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return set_error(errno == ENOENT ? kFileNotFound : kAccessDenied);
    // An empty file would read as an empty database; it is no data file of ours.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return set_error(kInvalidDataFile);
    if (!is_writable(path, st)) return set_error(kReadOnly);
    int code = connect(SQLITE_OPEN_READWRITE);
    if (code == kOk) code = schema::check(db, layout);
    // SQLite falls back to read-only by itself when it cannot write the file or its
    // directory.
    if (code == kOk && sqlite3_db_readonly(db, "main") == 1) code = kReadOnly;
    if (code == kOk || code == kKeysMustBeRebuilt) {
      // A file another tool switched to a rollback journal goes back to WAL when it
      // can; durability holds either way.
      exec(db, "PRAGMA journal_mode = WAL");
      int prepared = exec(db, kConnectionSettings) == SQLITE_OK ? prepare_all() : kInvalidDataFile;
      if (prepared != kOk) code = prepared;
    }
    if (code != kOk && code != kKeysMustBeRebuilt) {
      disconnect();
      return set_error(code);
    }
    registered_open();
    needs_build = code == kKeysMustBeRebuilt;
    set_error(code);
  }

  void create() {
    if (db) disconnect();
    remove_side_files(path);
    int code = connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (code != kOk) return set_error(code);
    // WAL with synchronous FULL: each commit is one append and one fsync of the log,
    // durable when it returns; readers never block the writer (README, "Storage").
    int rc = exec(db, std::string("PRAGMA journal_mode = WAL; ") + kConnectionSettings);
    if (rc == SQLITE_OK) rc = exec(db, "BEGIN IMMEDIATE;\n" + schema::create_sql(layout) + "COMMIT");
    code = rc == SQLITE_OK ? prepare_all() : sqlite_error(rc);
    if (code != kOk) {
      disconnect();
      return set_error(code);
    }
    registered_open();
    set_error(kOk);
  }

  // ---- BUILD ----

  // Recomputes the key columns of `keys` from the fields and recreates their
  // indexes, in one transaction. The keys are marked sound only when every index of
  // the file stands.
  void build(const std::vector<int>& keys) {
    if (!db) {
      open();
      if (!db) return;  // missing, not ours, another layout, read-only: nothing to build
    }
    reads.leave();
    std::string t = schema::table(layout);
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return set_error(sqlite_error(rc));
    rc = exec(db, "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'");
    for (int k : keys) {
      if (rc == SQLITE_OK) rc = exec(db, "DROP INDEX IF EXISTS " + schema::index_name(layout, layout.keys[k]));
    }
    if (rc == SQLITE_OK) rc = recompute_keys(keys);
    bool all_keys = true;
    for (int k : keys) {
      if (rc != SQLITE_OK) break;
      int made = exec(db, schema::create_index_sql(layout, layout.keys[k]));
      if ((made & 0xFF) == SQLITE_CONSTRAINT) {
        all_keys = false;  // duplicate values: the key stays absent
      } else {
        rc = made;
      }
    }
    if (rc == SQLITE_OK) {
      rc = exec(db, "UPDATE kelvanor SET value = (SELECT count(*) FROM " + t + ") WHERE name = 'records'");
    }
    bool sound = false;
    if (rc == SQLITE_OK && all_keys) {
      sound = schema::check_indexes(db, layout) == kOk;
      if (sound) rc = exec(db, "UPDATE kelvanor SET value = 'sound' WHERE name = 'keys'");
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
      exec(db, "ROLLBACK");
      return set_error(sqlite_error(rc));
    }
    ++generation;
    needs_build = !sound;
    set_error(all_keys ? kOk : kDuplicateKey);
  }

  int recompute_keys(const std::vector<int>& keys) {
    std::string sets;
    for (size_t i = 0; i < keys.size(); ++i) {
      sets += (i ? ", " : "") + schema::quoted(layout.keys[keys[i]].name) + " = ?" + std::to_string(i + 1);
    }
    Statement read, write;
    int rc = read.prepare(db, select_list("NULL"));
    if (rc == SQLITE_OK) {
      rc = write.prepare(db, "UPDATE " + schema::table(layout) + " SET " + sets + " WHERE \"RECNO\" = ?" +
                                 std::to_string(keys.size() + 1));
    }
    std::string image(layout.record_length, ' ');
    while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
      read_record(read, 2, layout, image.data());
      for (size_t i = 0; i < keys.size(); ++i) {
        std::string v = records::key_value(layout, layout.keys[keys[i]], image.data());
        sqlite3_bind_blob(write, int(i + 1), v.data(), int(v.size()), SQLITE_TRANSIENT);
      }
      sqlite3_bind_int64(write, int(keys.size() + 1), sqlite3_column_int64(read, 0));
      rc = sqlite3_step(write);
      sqlite3_reset(write);
      rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // ---- guards ----

  bool usable() {
    if (!db) {
      set_error(kFileNotOpen);
      return false;
    }
    if (needs_build) {
      set_error(kKeysMustBeRebuilt);
      return false;
    }
    return true;
  }

  bool valid_key(KeyId key) {
    if (key < 0 || size_t(key) >= layout.keys.size()) {
      set_error(kInvalidKeyFile);
      return false;
    }
    return true;
  }

  bool valid_order(KeyId key) { return key == kRecordOrder || valid_key(key); }

  // ---- reads ----

  std::string buffer_key(KeyId key) const { return records::key_value(layout, layout.keys[key], buffer); }

  // Steps a single-row read; on a row copies it into the buffer and makes it current.
  int read_one(sqlite3_stmt* stmt) {
    reads.enter();
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      read_record(stmt, 2, layout, buffer);
      current = sqlite3_column_int64(stmt, 0);
      return kOk;
    }
    current = 0;
    return rc == SQLITE_DONE ? kRecordNotFound : sqlite_error(rc);
  }

  void get(KeyId key) {
    if (!usable() || !valid_key(key)) return;
    std::string v = buffer_key(key);
    sqlite3_bind_blob(by_key[key], 1, v.data(), int(v.size()), SQLITE_STATIC);
    set_error(read_one(by_key[key]));
  }

  void get_by_number(int64_t n) {
    if (!usable()) return;
    sqlite3_bind_int64(by_number, 1, n);
    set_error(read_one(by_number));
  }

  // ---- sequential access ----

  void position(KeyId key, Bound a, Bound b) {
    reads.enter(true);
    order = key;
    after = std::move(a);
    before = std::move(b);
    batch.active = false;
  }

  void set_value(KeyId key, int64_t for_next, int64_t for_previous) {
    if (!usable() || !valid_key(key)) return;
    std::string v = buffer_key(key);
    position(key, Bound::entry(v, for_next), Bound::entry(v, for_previous));
    clear_error();
  }

  // A batch read earlier still holds the entries beyond the position when nobody
  // wrote the file since.
  bool batch_serves(bool forward) {
    reads.enter();
    return batch.active && batch.forward == forward && batch.generation == generation &&
           (batch.snapshot == reads.id() || batch.data_version == reads.data_version());
  }

  // Reads the next batch of entries beyond the position in one direction.
  int fill(bool forward) {
    bool continuing = batch.active && batch.forward == forward && batch.next == batch.count;
    int limit = continuing ? std::min(batch.limit * 4, kMaxBatch) : kFirstBatch;
    const Bound& from = forward ? after : before;
    batch.active = true;
    batch.forward = forward;
    batch.limit = limit;
    batch.generation = generation;
    batch.snapshot = reads.id();
    batch.data_version = reads.data_version();
    batch.count = 0;
    batch.next = 0;
    batch.complete = true;
    if (from.kind == (forward ? Bound::High : Bound::Low)) return kOk;  // nothing beyond this end
    OrderReads& o = orders[order + 1];
    sqlite3_stmt* stmt = from.kind != Bound::Entry ? (forward ? o.forward_all : o.backward_all)
                         : from.read && o.forward_past_value ? (forward ? o.forward_past_value : o.backward_past_value)
                                                             : (forward ? o.forward_from : o.backward_from);
    ResetOnExit reset{stmt};
    if (from.kind == Bound::Entry) {
      sqlite3_bind_blob(stmt, 1, from.key.data(), int(from.key.size()), SQLITE_STATIC);
      sqlite3_bind_int64(stmt, 2, from.number);
    }
    sqlite3_bind_int(stmt, 3, limit);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (batch.count == batch.rows.size()) batch.rows.emplace_back();
      Row& row = batch.rows[batch.count++];
      row.number = sqlite3_column_int64(stmt, 0);
      if (order != kRecordOrder) {
        row.key.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 1)), size_t(sqlite3_column_bytes(stmt, 1)));
      }
      row.image.resize(layout.record_length);
      read_record(stmt, 2, layout, row.image.data());
    }
    if (rc != SQLITE_DONE) {
      batch.active = false;
      return sqlite_error(rc);
    }
    batch.complete = batch.count < size_t(limit);
    return kOk;
  }

  // The entry NEXT (forward) or PREVIOUS would read, or null; `code` gets any error.
  const Row* peek(bool forward, int& code) {
    code = kOk;
    if (!batch_serves(forward) || (batch.next == batch.count && !batch.complete)) {
      code = fill(forward);
      if (code != kOk) return nullptr;
    }
    return batch.next < batch.count ? &batch.rows[batch.next] : nullptr;
  }

  // Moves the position onto `row`, the entry just passed in the batch's direction.
  void pass(const Row& row) {
    after.kind = Bound::Entry;
    after.key.assign(row.key);  // in place: no allocation on the fast path
    after.number = row.number;
    after.read = true;
    before = after;
    ++batch.next;
  }

  void step(bool forward) {
    if (!usable()) return;
    int code;
    const Row* row = peek(forward, code);
    if (code != kOk) return set_error(code);
    if (!row) return set_error(kRecordNotAvailable);
    std::memcpy(buffer, row->image.data(), layout.record_length);
    current = row->number;
    pass(*row);
    clear_error();
  }

  bool at_end(bool forward) {
    if (!usable()) return true;
    int code;
    const Row* row = peek(forward, code);
    set_error(code);
    return row == nullptr;
  }

  void skip(int64_t n) {
    if (!usable()) return;
    bool forward = n > 0;
    for (int64_t i = 0; i < (forward ? n : -n); ++i) {
      int code;
      const Row* row = peek(forward, code);
      if (code != kOk) return set_error(code);
      if (!row) {
        // Off the end: NEXT reads nothing more and PREVIOUS the last entry, or the
        // other way round at the start.
        Bound end = forward ? Bound::high() : Bound::low();
        after = end;
        before = end;
        batch.active = false;
        break;
      }
      pass(*row);
    }
    clear_error();
  }

  // ---- writes ----

  int write(sqlite3_stmt* stmt) {
    reads.leave();
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    ++generation;
    return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }

  void add() {
    if (!usable()) return;
    bind_record(insert, 1, layout, buffer);
    int code = write(insert);
    if (code == kOk) current = sqlite3_last_insert_rowid(db);
    set_error(code);
  }

  void put() {
    if (!usable()) return;
    if (current == 0) return set_error(kRecordNotAvailable);
    int p = bind_record(update, 1, layout, buffer);
    sqlite3_bind_int64(update, p, current);
    int code = write(update);
    if (code == kOk && sqlite3_changes(db) == 0) code = kRecordNotFound;  // erased by another program
    set_error(code);
  }

  void erase() {
    if (!usable()) return;
    if (current == 0) return set_error(kRecordNotAvailable);
    sqlite3_bind_int64(remove, 1, current);
    int code = write(remove);
    if (code == kOk && sqlite3_changes(db) == 0) code = kRecordNotFound;
    if (code == kOk) current = 0;
    set_error(code);
  }

  bool duplicate(KeyId key) {
    if (!usable() || !valid_key(key)) return false;
    sqlite3_stmt* stmt = duplicate_of[key];
    reads.enter();
    ResetOnExit reset{stmt};
    std::string v = buffer_key(key);
    sqlite3_bind_blob(stmt, 1, v.data(), int(v.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, current);
    int rc = sqlite3_step(stmt);
    set_error(sqlite_error(rc));
    return rc == SQLITE_ROW;
  }

  int64_t records() {
    if (!usable()) return 0;
    reads.enter();
    ResetOnExit reset{count};
    int rc = sqlite3_step(count);
    set_error(sqlite_error(rc));
    return rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  }
};

IndexedFile::IndexedFile(const Layout& layout, void* buffer, std::string path)
    : impl_(std::make_unique<Impl>(layout, buffer, std::move(path))) {}

IndexedFile::~IndexedFile() { impl_->disconnect(); }

const Layout& IndexedFile::layout() const { return impl_->layout; }
bool IndexedFile::is_open() const { return impl_->db != nullptr; }

void IndexedFile::open() { impl_->open(); }
void IndexedFile::create() { impl_->create(); }

void IndexedFile::build() {
  std::vector<int> all;
  for (size_t k = 0; k < impl_->layout.keys.size(); ++k) all.push_back(int(k));
  impl_->build(all);
}

void IndexedFile::build(KeyId key) {
  if (!impl_->valid_key(key)) return;
  impl_->build({key});
}

void IndexedFile::close() {
  impl_->disconnect();
  clear_error();
}

void IndexedFile::remove(const std::string& path) {
  if (open_files::contains(open_files::canonical(path))) return set_error(kFileAlreadyOpen);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return set_error(errno == ENOENT ? kFileNotFound : kAccessDenied);
  if (::unlink(path.c_str()) != 0) return set_error(kAccessDenied);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
  clear_error();
}

void IndexedFile::get(KeyId key) { impl_->get(key); }
void IndexedFile::get_by_number(int64_t n) { impl_->get_by_number(n); }

void IndexedFile::set(KeyId key) {
  if (!impl_->usable() || !impl_->valid_order(key)) return;
  impl_->position(key, Bound::low(), Bound::high());
  clear_error();
}

void IndexedFile::set_value(KeyId key) {
  impl_->set_value(key, 0, std::numeric_limits<int64_t>::max());
}

void IndexedFile::set_value_pointer(KeyId key, int64_t n) {
  // Both NEXT and PREVIOUS read (value, n) itself when it exists.
  impl_->set_value(key, n - 1, n + 1);
}

void IndexedFile::set_file() { set(kRecordOrder); }
void IndexedFile::next() { impl_->step(true); }
void IndexedFile::previous() { impl_->step(false); }
bool IndexedFile::eof() { return impl_->at_end(true); }
bool IndexedFile::bof() { return impl_->at_end(false); }
void IndexedFile::skip(int64_t n) { impl_->skip(n); }

void IndexedFile::add() { impl_->add(); }
void IndexedFile::put() { impl_->put(); }
void IndexedFile::erase() { impl_->erase(); }
bool IndexedFile::duplicate(KeyId key) { return impl_->duplicate(key); }

bool IndexedFile::duplicate() {
  for (size_t k = 0; k < impl_->layout.keys.size(); ++k) {
    if (!impl_->layout.keys[k].unique) continue;
    if (impl_->duplicate(KeyId(k))) return true;
    if (errorcode() != kOk) return false;
  }
  return false;
}

int64_t IndexedFile::records() { return impl_->records(); }
int64_t IndexedFile::pointer() const { return impl_->current; }

void IndexedFile::clear(int sign) {
  clear_record(impl_->layout, impl_->buffer, sign);
  clear_error();
}

void IndexedFile::cache(KeyId, double) {
  // SQLite's page cache already keeps the pages a scan or lookup touches.
  clear_error();
}

std::string IndexedFile::key_value(KeyId key) const {
  if (key < 0 || size_t(key) >= impl_->layout.keys.size()) return {};
  return impl_->buffer_key(key);
}

}  // namespace kel::records

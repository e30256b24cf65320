#include "services/records/record_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "services/records/bulk_load.h"
#include "services/records/error_state.h"
#include "services/records/open_files.h"
#include "services/records/read_snapshot.h"
#include "services/records/record_codec.h"
#include "services/records/schema.h"
#include "services/records/sequential_reader.h"
#include "services/records/sqlite_entries.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"
#include "services/records/unchanged_guard.h"
#include "services/records/whole_file.h"

namespace kel::records {
namespace {

// A write that meets another program's lock waits this long before it gives 32.
constexpr int kBusyTimeoutMs = 2000;
// Every commit synced to disk before it returns. Reads go through a memory map of
// the file and a page cache of 16 MiB rather than read(2) copies.
// The stamp's TEMP triggers live in memory, not in a temporary file.
constexpr const char* kConnectionSettings =
    "PRAGMA synchronous = FULL; PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -16384; "
    "PRAGMA temp_store = MEMORY";

bool is_writable(const std::string& path, const struct stat& st) {
  // A file without any write permission is read-only for everyone, root included,
  // as a DOS read-only attribute would be. Writing also needs the directory, where
  // SQLite keeps its log beside the file.
  std::string dir = std::filesystem::path(path).parent_path().string();
  return (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0 &&
         access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

void remove_side_files(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// BUILD's own rewrite of every row is no write the stamp should count, nor one to
// pay a trigger per row for.
class TriggersOff {
 public:
  explicit TriggersOff(sqlite3* db) : db_(db) { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); }
  ~TriggersOff() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
  TriggersOff(const TriggersOff&) = delete;
  TriggersOff& operator=(const TriggersOff&) = delete;

 private:
  sqlite3* db_;
};

}  // namespace

class SqliteStore final : public RecordStore {
 public:
  const Layout& layout;
  char* buffer;
  std::string path;
  std::string registered;  // canonical path while open
  sqlite3* db = nullptr;
  bool needs_build = false;
  int64_t current = 0;
  std::string as_read = std::string(layout.record_length, ' ');  // the current record as read or written

  Statement insert, update, remove, by_number, count;
  ReadSnapshot reads;
  SqliteEntries entries{layout, reads};
  SequentialReader sequence{layout, entries};
  std::vector<Statement> by_key, duplicate_of;

  SqliteStore(const Layout& l, char* b, std::string p) : layout(l), buffer(b), path(std::move(p)) {}
  ~SqliteStore() override { disconnect(); }

  // ---- opening and closing ----

  int connect(int flags) {
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      disconnect();
      return sqlite_error(rc);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return register_key_function(db, layout) == SQLITE_OK ? kOk : 8;  // INSUFFICIENT MEMORY
  }

  void disconnect() {
    insert = {};
    update = {};
    remove = {};
    by_number = {};
    count = {};
    within_writes = false;  // closing undoes writes not committed
    reads.within_writes(false);
    reads.release();
    sequence.release();
    entries.release();
    by_key.clear();
    duplicate_of.clear();
    sqlite3_close_v2(db);
    db = nullptr;
    if (!registered.empty()) open_files::drop(registered);
    registered.clear();
    needs_build = false;
    current = 0;
  }

  void registered_open() {
    registered = open_files::canonical(path);
    open_files::add(registered);
  }

  int prepare_all() {
    std::string t = schema::table(layout);
    int rc = SQLITE_OK;
    auto prep = [&](Statement& s, const std::string& sql) {
      if (rc == SQLITE_OK) rc = s.prepare(db, sql);
    };
    prep(insert, schema::insert_sql(layout));
    auto parameter = [](int n) { return "?" + std::to_string(n); };
    const int written = int(layout.fields.size() + layout.keys.size());
    prep(update, schema::update_sql(layout) + " AND " + unchanged_sql(layout, written + 2, parameter));
    prep(remove, "DELETE FROM " + t + " WHERE \"RECNO\" = ?1 AND " + unchanged_sql(layout, 2, parameter));
    prep(by_number, schema::select_sql(layout, "NULL") + " WHERE \"RECNO\" = ?1");
    prep(count, "SELECT value FROM kelvanor WHERE name = 'records'");
    if (rc == SQLITE_OK) rc = reads.prepare(db);
    by_key.resize(layout.keys.size());
    duplicate_of.resize(layout.keys.size());
    if (rc == SQLITE_OK) rc = entries.prepare(db);
    for (size_t k = 0; k < layout.keys.size(); ++k) {
      std::string key = schema::quoted(layout.keys[k].name);
      prep(by_key[k], schema::select_sql(layout, "NULL") + " WHERE " + key + " = ?1 ORDER BY \"RECNO\" LIMIT 1");
      prep(duplicate_of[k], "SELECT 1 FROM " + t + " WHERE " + key + " = ?1 AND \"RECNO\" <> ?2 LIMIT 1");
    }
    return rc == SQLITE_OK ? kOk : kInvalidDataFile;
  }

  // Nothing is written to a file before it is accepted: the header is read first
  // without SQLite, the journal mode and the stamp's triggers come only after every
  // check and statement succeeded.
  void open() override {
    if (db) return set_error(kFileAlreadyOpen);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return set_error(errno == ENOENT ? kFileNotFound : kAccessDenied);
    if (!S_ISREG(st.st_mode)) return set_error(kAccessDenied);  // a directory, a device
    if (!is_writable(path, st)) return set_error(kReadOnly);
    int code = schema::check_header(path);
    if (code == kOk) code = connect(SQLITE_OPEN_READWRITE);
    if (code == kOk) code = schema::check(db, layout);
    // SQLite falls back to read-only by itself when it cannot write the file or its
    // directory.
    if (code == kOk && sqlite3_db_readonly(db, "main") == 1) code = kReadOnly;
    if (code == kOk || code == kKeysMustBeRebuilt) {
      int ready = exec(db, kConnectionSettings);
      if (ready == SQLITE_OK) ready = exec(db, schema::verifier_sql(layout));
      int prepared = ready == SQLITE_OK ? prepare_all() : kInvalidDataFile;
      if (prepared != kOk) code = prepared;
    }
    if (code != kOk && code != kKeysMustBeRebuilt) {
      disconnect();
      return set_error(code);
    }
    // A sound file another tool switched to a rollback journal goes back to WAL
    // when it can (durability holds either way); a damaged one is left to BUILD.
    if (code == kOk) exec(db, "PRAGMA journal_mode = WAL");
    registered_open();
    needs_build = code == kKeysMustBeRebuilt;
    set_error(code);
  }

  // The new file appears whole or not at all, and never in place of another: two
  // copies started together in an empty directory both end up with the one file
  // the first of them made.
  void create() override {
    if (db) disconnect();
    std::string image;
    int code = schema::empty_image(layout, image);
    if (code == kOk) {
      CreationLock lock(path);
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0) {
        code = kFileExists;
      } else {
        // Logs left beside a file that is gone would be replayed into the new one.
        remove_side_files(path);
        code = write_whole_file(path, image);
      }
    }
    if (code != kOk && code != kFileExists) return set_error(code);
    open();
  }

  // ---- BUILD ----

  // Recomputes every key column from the fields and recreates every index, in one
  // transaction, unless the stamp proves them current. A damaged file is refused
  // before anything is written to it. The keys are marked sound only when every
  // index stands.
  void build() override {
    if (!db) {
      open();
      if (!db) return;  // missing, not ours, another layout, read-only: nothing to build
    }
    reads.leave();
    if (!needs_build && schema::keys_current(db, layout)) return clear_error();
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return set_error(sqlite_error(rc));
    int code = schema::quick_check(db);
    if (code != kOk) {
      exec(db, "ROLLBACK");
      return set_error(code);
    }
    bool all_keys = true, sound = false;
    {
      TriggersOff off(db);
      rc = rebuild_keys(all_keys);
      sound = rc == SQLITE_OK && all_keys && schema::check_indexes(db, layout) == kOk;
      if (sound) {
        rc = exec(db, "UPDATE kelvanor SET value = 'sound' WHERE name = 'keys';\n" + schema::stamp_sql(layout));
      }
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
      exec(db, "ROLLBACK");
      return set_error(sqlite_error(rc));
    }
    sequence.forget_batch();
    needs_build = !sound;
    set_error(all_keys ? kOk : kDuplicateKey);
  }

  // The body of BUILD's transaction: `all_keys` false when a unique key found two
  // records with one value (that key's index is left absent).
  int rebuild_keys(bool& all_keys) {
    std::string t = schema::table(layout);
    int rc = exec(db, "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'");
    for (const KeySpec& k : layout.keys) {
      if (rc == SQLITE_OK) rc = exec(db, "DROP INDEX IF EXISTS " + schema::index_name(layout, k));
    }
    if (rc == SQLITE_OK) rc = exec(db, schema::recompute_keys_sql(layout));
    for (const KeySpec& k : layout.keys) {
      if (rc != SQLITE_OK) break;
      int made = exec(db, schema::create_index_sql(layout, k));
      if ((made & 0xFF) == SQLITE_CONSTRAINT) {
        all_keys = false;
      } else {
        rc = made;
      }
    }
    if (rc == SQLITE_OK) {
      rc = exec(db, "UPDATE kelvanor SET value = (SELECT count(*) FROM " + t + ") WHERE name = 'records'");
    }
    return rc;
  }

  // ---- guards ----

  bool usable() const { return records::usable(db != nullptr, needs_build); }

  // ---- reads ----

  std::string buffer_key(KeyId key) const { return records::key_value(layout, layout.keys[key], buffer); }

  // Steps a single-row read; on a row copies it into the buffer and makes it current.
  int read_one(sqlite3_stmt* stmt) {
    reads.enter();
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      read_record(stmt, 2, layout, buffer);
      now_current(sqlite3_column_int64(stmt, 0));
      return kOk;
    }
    current = 0;
    return rc == SQLITE_DONE ? kRecordNotFound : sqlite_error(rc);
  }

  void get(KeyId key) override {
    if (!usable() || !valid_key(layout, key)) return;
    std::string v = buffer_key(key);
    sqlite3_bind_blob(by_key[key], 1, v.data(), int(v.size()), SQLITE_STATIC);
    set_error(read_one(by_key[key]));
  }

  void get_by_number(int64_t n) override {
    if (!usable()) return;
    sqlite3_bind_int64(by_number, 1, n);
    set_error(read_one(by_number));
  }

  // ---- sequential access ----

  void set_value(KeyId key, int64_t after_number, int64_t before_number) override {
    if (!usable() || !valid_key(layout, key)) return;
    sequence.at(key, buffer_key(key), after_number, before_number);
    clear_error();
  }

  void step(bool forward) override {
    if (!usable()) return;
    int64_t number = 0;
    int code = sequence.step(forward, buffer, number);
    if (code == kOk) now_current(number);
    set_error(code);
  }

  bool at_end(bool forward) override {
    if (!usable()) return true;
    int code;
    bool end = sequence.at_end(forward, code);
    set_error(code);
    return end;
  }

  // ---- writes ----

  // PUT and DELETE touch the record only while it holds what was read here.
  void now_current(int64_t number) {
    current = number;
    std::memcpy(as_read.data(), buffer, layout.record_length);
  }

  int write(sqlite3_stmt* stmt) {
    reads.leave();
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    sequence.forget_batch();
    return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }

  void add() override {
    if (!usable()) return;
    bind_record(insert, 1, layout, buffer);
    int code = write(insert);
    if (code == kOk) now_current(sqlite3_last_insert_rowid(db));
    set_error(code);
  }

  void put() override {
    if (!usable()) return;
    if (current == 0) return set_error(kRecordNotAvailable);
    int p = bind_record(update, 1, layout, buffer);
    sqlite3_bind_int64(update, p, current);
    bind_fields(update, p + 1, layout, as_read.data());
    int code = write(update);
    if (code == kOk && sqlite3_changes(db) == 0) code = kRecordHeld;  // another program changed or erased it
    if (code == kOk) now_current(current);
    set_error(code);
  }

  void erase() override {
    if (!usable()) return;
    if (current == 0) return set_error(kRecordNotAvailable);
    sqlite3_bind_int64(remove, 1, current);
    bind_fields(remove, 2, layout, as_read.data());
    int code = write(remove);
    if (code == kOk && sqlite3_changes(db) == 0) code = kRecordHeld;
    if (code == kOk) current = 0;
    set_error(code);
  }

  bool within_writes = false;

  void begin_writes() override {
    if (!usable()) return;
    reads.leave();
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return set_error(sqlite_error(rc));
    within_writes = true;
    reads.within_writes(true);
    clear_error();
  }

  void end_writes(bool commit) override {
    if (!within_writes) return clear_error();
    int rc = exec(db, commit ? "COMMIT" : "ROLLBACK");
    if (rc != SQLITE_OK && commit) {
      exec(db, "ROLLBACK");  // a commit that fails (a full disk) writes nothing
    }
    within_writes = false;
    reads.within_writes(false);
    sequence.forget_batch();
    set_error(sqlite_error(rc));
  }

  bool duplicate(KeyId key) override {
    if (!usable() || !valid_key(layout, key)) return false;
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

  void add_all(const std::function<bool(char*)>& next) override {
    if (!usable()) return;
    reads.leave();
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = load_without_keys(db, insert, layout, next);
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) exec(db, "ROLLBACK");
    sequence.forget_batch();
    current = 0;
    set_error(sqlite_error(rc));
  }

  int64_t records() override {
    if (!usable()) return 0;
    reads.enter();
    ResetOnExit reset{count};
    int rc = sqlite3_step(count);
    set_error(sqlite_error(rc));
    return rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  }

  // ---- the rest of the store's contract ----

  bool is_open() const override { return db != nullptr; }
  void close() override { disconnect(); }

  void set(KeyId order) override {
    if (!usable() || !valid_order(layout, order)) return;
    sequence.start(order);
    clear_error();
  }

  void skip(int64_t n) override {
    if (usable()) set_error(sequence.skip(n));
  }

  int64_t pointer() const override { return current; }
};

std::unique_ptr<RecordStore> make_sqlite_store(const Layout& layout, char* buffer, const std::string& path) {
  return std::make_unique<SqliteStore>(layout, buffer, path);
}

}  // namespace kel::records

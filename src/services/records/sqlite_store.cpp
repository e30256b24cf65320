#include "services/records/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "services/records/bulk_load.h"
#include "services/records/error_state.h"
#include "services/records/history.h"
#include "services/records/open_files.h"
#include "services/records/pending_recovery.h"
#include "services/records/read_snapshot.h"
#include "services/records/sqlite_codec.h"
#include "services/records/sqlite_file_check.h"
#include "services/records/schema.h"
#include "services/records/sqlite_entries.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"
#include "services/records/structure_check.h"
#include "services/records/whole_file.h"

namespace kel::records {
namespace {

// A write that meets another program's lock waits this long before it gives 32.
constexpr int kBusyTimeoutMs = 2000;
// Every commit synced to disk before it returns. Reads go through a memory map of
// the file and a page cache of 16 MiB rather than read(2) copies.
// The stamp's TEMP triggers live in memory, not in a temporary file.
const std::string kConnectionSettings = std::string("PRAGMA synchronous = FULL; ") + kMapped +
                                       "; PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY";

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

class SqliteStore final : public RecordStore {
 public:
  SqliteStore(const Layout& l, std::string p) : layout(l), path(std::move(p)) {}
  ~SqliteStore() override { disconnect(); }

  // Nothing is written to a file before it is accepted: the header is read first
  // without SQLite, the journal mode and the stamp's triggers come only after every
  // check and statement succeeded.
  //
  // Opened to be read only, the file is never written: SQLite rolls a hot journal
  // back, and copies an abandoned -wal into the file, as soon as a connection that
  // may write reads it, so such a file is refused (48) before SQLite sees it, and
  // the connection is read-only. A -wal file with its -shm in use by a running
  // program is that program's, read through the -shm as every reader does (a
  // read-only connection cannot copy it into the file). A WAL file nobody uses
  // gets an empty -wal and -shm beside it from SQLite if it has none: without them
  // (the "immutable" way) a writer that starts meanwhile could copy pages into the
  // file under the read. Those two are SQLite's own and hold no data.
  int open() override {
    const bool reading_only = opening_for_reading_only();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
    if (!S_ISREG(st.st_mode)) return kAccessDenied;  // a directory, a device
    if (!is_writable(path, st)) return kReadOnly;
    int code = schema::check_header(path);
    if (code == kOk && reading_only && needs_recovery(path)) code = kNeedsRecovery;
    if (code == kOk) code = connect(reading_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (code == kOk) {
      if (int rc = exec(db, kConnectionSettings); rc != SQLITE_OK) code = sqlite_error(rc);
    }
    if (code == kOk) code = schema::check(db, layout);
    // A writer judges the structure of every b-tree before it changes anything, so
    // that it never builds on a damaged one; that reads the whole file (20 ms for
    // 100,000 records). A reader has it judged beside its reads.
    if (!reading_only && (code == kOk || code == kKeysMustBeRebuilt)) {
      if (int sound = schema::quick_check(db); sound != kOk) code = sound;
    }
    // SQLite falls back to read-only by itself when it cannot write the file or its
    // directory.
    if (code == kOk && !reading_only && sqlite3_db_readonly(db, "main") == 1) code = kReadOnly;
    if ((code == kOk || code == kKeysMustBeRebuilt) && !names_every_column()) code = kInvalidDataFile;
    if (code == kOk || code == kKeysMustBeRebuilt) {
      int ready = reading_only ? SQLITE_OK : exec(db, schema::verifier_sql(layout));
      // A file made before the history gains its table now, from its first writer;
      // one whose keys must be rebuilt, in the BUILD that may still refuse it.
      if (ready == SQLITE_OK && !reading_only && code == kOk) ready = exec(db, schema::create_history_sql());
      int prepared = ready == SQLITE_OK ? prepare_all(!reading_only) : kInvalidDataFile;
      if (prepared != kOk) code = prepared;
    }
    if (code != kOk && code != kKeysMustBeRebuilt) {
      disconnect();
      return code;
    }
    // A sound file another tool switched to a rollback journal goes back to WAL
    // when it can (durability holds either way); a damaged one is left to BUILD.
    if (code == kOk && !reading_only) exec(db, "PRAGMA journal_mode = WAL");
    registered = open_files::canonical(path);
    open_files::add(registered);
    needs_build = code == kKeysMustBeRebuilt;
    // Only a file the command reads can mislead it.
    if (reading_only) reads.on_first_entry([this] { structure.start(path, db); });
    return code;
  }

  // The new file appears whole or not at all, and never in place of another: two
  // copies started together in an empty directory both end up with the one file
  // the first of them made.
  int create() override {
    std::string image;
    int code = schema::empty_image(layout, image);
    if (code != kOk) return code;
    CreationLock lock(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return kFileExists;
    // Logs left beside a file that is gone would be replayed into the new one.
    remove_side_files(path);
    return write_whole_file(path, image);
  }

  // Recomputes every key column from the fields and recreates every index, in one
  // transaction, unless the stamp proves them current. A damaged file is refused
  // before anything is written to it. The keys are marked sound only when every
  // index stands.
  int build() override {
    reads.leave();
    if (!needs_build && schema::keys_current(db, layout)) return kOk;
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return sqlite_error(rc);
    int code = schema::quick_check(db);
    if (code != kOk) {
      exec(db, "ROLLBACK");
      return code;
    }
    // A file made before the history gains its table here, with the keys it is
    // accepted with, if it had to wait for them (open()).
    rc = exec(db, schema::create_history_sql());
    bool all_keys = true, sound = false;
    if (rc == SQLITE_OK) {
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
      return sqlite_error(rc);
    }
    needs_build = !sound;
    return sound ? kOk : all_keys ? kKeysMustBeRebuilt : kDuplicateKey;
  }

  int structure_verdict() override { return structure.verdict(); }

  bool written_elsewhere() override {
    reads.leave();
    return !schema::keys_current(db, layout);
  }

  int get(KeyId key, const std::string& value, char* image, int64_t& number) override {
    sqlite3_bind_blob(by_key[key], 1, value.data(), int(value.size()), SQLITE_STATIC);
    return read_one(by_key[key], image, number);
  }

  int get(int64_t number, char* image) override {
    sqlite3_bind_int64(by_number, 1, number);
    return read_one(by_number, image, number);
  }

  int find_other(KeyId key, const std::string& value, int64_t other_than, bool& found) override {
    sqlite3_stmt* stmt = duplicate_of[key];
    reads.enter();
    ResetOnExit reset{stmt};
    sqlite3_bind_blob(stmt, 1, value.data(), int(value.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, other_than);
    int rc = sqlite3_step(stmt);
    found = rc == SQLITE_ROW;
    return sqlite_error(rc);
  }

  int count(int64_t& records) override {
    reads.enter();
    ResetOnExit reset{counted};
    int rc = sqlite3_step(counted);
    records = rc == SQLITE_ROW ? sqlite3_column_int64(counted, 0) : 0;
    return sqlite_error(rc);
  }

  // One statement over the table alone, in its own order, decoding only the columns
  // asked for: a lookup's field or two of 10^4 packages in 4-8 ms, where the walk
  // read ahead on threads took 12-23. Whole records are left to that walk: the
  // files a report over 10^6 installations reads through took 80-130 ms on
  // threads, 140-170 by this statement.
  std::optional<int> read_fields(KeyId key, const std::vector<int>& fields, char* image,
                                 const std::function<void(std::string_view)>& each) override {
    if (fields.size() >= layout.fields.size()) return std::nullopt;
    std::string columns = sql::order_column(layout, key);
    for (int f : fields) columns += ", " + sql::quoted(layout.fields[size_t(f)].name);
    reads.enter();
    Statement stmt;
    int rc = stmt.prepare(db, "SELECT " + columns + " FROM " + schema::table(layout));
    if (rc != SQLITE_OK) return sqlite_error(rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      int col = 1;
      for (int f : fields) read_field(stmt, col++, layout.fields[size_t(f)], image);
      each({static_cast<const char*>(sqlite3_column_blob(stmt, 0)), size_t(sqlite3_column_bytes(stmt, 0))});
    }
    return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }

  EntrySource& entries() override { return sequential; }

  int insert(const char* image, int64_t& number) override {
    return recorded(
        [&] {
          bind_record(inserted, 1, layout, image);
          int code = write(inserted);
          if (code == kOk) number = sqlite3_last_insert_rowid(db);
          return code;
        },
        [&] { return history::entry(layout, history::Kind::Add, number, nullptr, image); });
  }

  int update(int64_t number, const char* image, const char* as_read) override {
    return recorded(
        [&] {
          int p = bind_record(updated, 1, layout, image);
          sqlite3_bind_int64(updated, p, number);
          bind_fields(updated, p + 1, layout, as_read);
          return changed_one(write(updated));
        },
        [&] { return history::entry(layout, history::Kind::Put, number, as_read, image); });
  }

  int erase(int64_t number, const char* as_read) override {
    return recorded(
        [&] {
          sqlite3_bind_int64(erased, 1, number);
          bind_fields(erased, 2, layout, as_read);
          return changed_one(write(erased));
        },
        [&] { return history::entry(layout, history::Kind::Delete, number, as_read, nullptr); });
  }

  // The records are loaded, then their entries made from what was stored, in one
  // statement.
  int insert_all(const std::function<bool(char*)>& next) override {
    reads.leave();
    auto load = [&] {
      int64_t last = 0;
      int rc = last_number(last);
      if (rc == SQLITE_OK) rc = load_without_keys(db, inserted, layout, next);
      return rc == SQLITE_OK ? add_entries_after(last) : rc;
    };
    if (within_writes) {
      // The rows join the open transaction. A savepoint around them would make every
      // row's statement pay for it (a 500,000-row import ran 20 times slower), so
      // rows that fail to go in undo the whole transaction at once instead, and
      // end_writes tells it.
      const int rc = load();
      if (rc != SQLITE_OK) {
        lost_writes = sqlite_error(rc);
        end_writes(false);
      }
      return sqlite_error(rc);
    }
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = load();
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) exec(db, "ROLLBACK");
    return sqlite_error(rc);
  }

  int begin_writes() override {
    reads.leave();
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return sqlite_error(rc);
    within_writes = true;
    lost_writes = kOk;
    reads.within_writes(true);
    return kOk;
  }

  int end_writes(bool commit) override {
    if (!within_writes) {
      const int lost = lost_writes;
      lost_writes = kOk;
      return commit ? lost : kOk;
    }
    int rc = exec(db, commit ? "COMMIT" : "ROLLBACK");
    if (rc != SQLITE_OK && commit) {
      exec(db, "ROLLBACK");  // a commit that fails (a full disk) writes nothing
    }
    within_writes = false;
    reads.within_writes(false);
    return sqlite_error(rc);
  }

  int note(std::string& text) override {
    // Outside a write transaction, the note as committed now, not as the shared read
    // snapshot saw it.
    reads.leave();
    ResetOnExit reset{noted};
    int rc = sqlite3_step(noted);
    text = rc == SQLITE_ROW ? column_string(noted, 0) : std::string();
    return rc == SQLITE_ROW ? kOk : sqlite_error(rc);
  }

  int write_note(const std::string& text) override {
    if (text.empty()) return write(note_erased);
    sqlite3_bind_text(note_written, 1, text.data(), int(text.size()), SQLITE_STATIC);
    return write(note_written);
  }

  FileCheck check(const std::function<void(int64_t)>& progress) override {
    return check_sqlite_file(layout, path, progress);
  }

 private:
  int connect(int flags) {
    int rc = open_connection(path, flags | SQLITE_OPEN_NOMUTEX, db);
    if (rc != SQLITE_OK) {
      disconnect();
      return sqlite_error(rc);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    refuse_unknown_names(db);
    return register_key_function(db, layout) == SQLITE_OK ? kOk : 8;  // INSUFFICIENT MEMORY
  }

  // Closing undoes writes not committed.
  void disconnect() {
    structure.stop();
    inserted = {};
    updated = {};
    erased = {};
    entered = {};
    savepoint = {};
    released = {};
    rolled_back = {};
    by_number = {};
    counted = {};
    noted = {};
    note_written = {};
    note_erased = {};
    reads.within_writes(false);
    reads.release();
    sequential.release();
    by_key.clear();
    duplicate_of.clear();
    sqlite3_close_v2(db);
    db = nullptr;
    if (!registered.empty()) open_files::drop(registered);
    registered.clear();
  }

  // Whether the table has every column of the layout and the record number: asked
  // at OPEN, before anything is written to the file, by a query naming them all,
  // which costs less to prepare than a write (whose triggers SQLite compiles with it).
  bool names_every_column() {
    const sql::TableSql table = schema::table_sql(layout);
    const std::string columns = "\"RECNO\", " + table.written_columns();
    return Statement().prepare(db, "SELECT " + columns + " FROM " + table.table() + " WHERE 0") == SQLITE_OK;
  }

  // The statements of the history only for a writer: a reader's file may be of the
  // time before it. Each is prepared when first used.
  int prepare_all(bool writing) {
    const sql::TableSql table = schema::table_sql(layout);
    int rc = reads.prepare(db);
    auto prep = [&](Statement& s, const std::string& sql) { s.defer(db, sql); };
    prep(inserted, table.insert());
    prep(updated, table.update());
    prep(erased, table.erase());
    if (writing) prep(entered, table.add_history(1, "?9", ""));
    prep(savepoint, "SAVEPOINT kelvanor_change");
    prep(released, "RELEASE kelvanor_change");
    prep(rolled_back, "ROLLBACK TO kelvanor_change");
    prep(by_number, table.by_number());
    prep(counted, schema::kRecordCount);
    prep(noted, "SELECT value FROM kelvanor WHERE name = 'note'");
    prep(note_written, "INSERT OR REPLACE INTO kelvanor VALUES ('note', ?1)");
    prep(note_erased, "DELETE FROM kelvanor WHERE name = 'note'");
    by_key.resize(layout.keys.size());
    duplicate_of.resize(layout.keys.size());
    sequential.prepare(db);
    for (size_t k = 0; k < layout.keys.size(); ++k) {
      prep(by_key[k], table.by_key(KeyId(k)));
      prep(duplicate_of[k], table.duplicate(KeyId(k)));
    }
    return rc == SQLITE_OK ? kOk : kInvalidDataFile;
  }

  // The body of BUILD's transaction: `all_keys` false when a unique key found two
  // records with one value (that key's index is left absent).
  int rebuild_keys(bool& all_keys) {
    int rc = exec(db, "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'");
    bool done = false;
    if (rc == SQLITE_OK && !needs_build && schema::indexes_as_made(db, layout)) rc = keys_in_place(done);
    if (rc == SQLITE_OK && !done) rc = keys_anew(all_keys);
    if (rc == SQLITE_OK) {
      rc = exec(db, "UPDATE kelvanor SET value = (SELECT count(*) FROM " + schema::table(layout) +
                        ") WHERE name = 'records'");
    }
    return rc;
  }

  // Another program wrote the file through SQLite, which kept its indexes: only the
  // key values it left stale are written, where the indexes see them. Not `done`
  // (and nothing written) when two records then meet on a unique key.
  int keys_in_place(bool& done) {
    int rc = exec(db, "SAVEPOINT kelvanor_keys");
    int made = rc == SQLITE_OK ? exec(db, schema::recompute_keys_sql(layout)) : rc;
    for (const KeySpec& k : layout.keys) {
      bool duplicates = false;
      if (made == SQLITE_OK) made = schema::find_duplicate_values(db, layout, k, duplicates);
      if (duplicates) made = SQLITE_CONSTRAINT;
    }
    done = made == SQLITE_OK;
    if (rc == SQLITE_OK) rc = exec(db, done ? "RELEASE kelvanor_keys" : "ROLLBACK TO kelvanor_keys; RELEASE kelvanor_keys");
    return rc != SQLITE_OK || done || (made & 0xFF) == SQLITE_CONSTRAINT ? rc : made;
  }

  // Every index dropped, every key value recomputed, every index made again.
  int keys_anew(bool& all_keys) {
    int rc = SQLITE_OK;
    for (const KeySpec& k : layout.keys) {
      if (rc == SQLITE_OK) rc = exec(db, schema::drop_key_sql(layout, k));
    }
    if (rc == SQLITE_OK) rc = exec(db, schema::recompute_keys_sql(layout));
    for (const KeySpec& k : layout.keys) {
      if (rc != SQLITE_OK) break;
      bool duplicates = false;
      int made = exec(db, schema::key_sql(layout, k));
      if (made == SQLITE_OK) made = schema::find_duplicate_values(db, layout, k, duplicates);
      if ((made & 0xFF) == SQLITE_CONSTRAINT || duplicates) {
        all_keys = false;
        rc = exec(db, schema::drop_key_sql(layout, k));
      } else {
        rc = made;
      }
    }
    return rc;
  }

  // Steps a single-row read; on a row copies it into `image` with its number.
  int read_one(sqlite3_stmt* stmt, char* image, int64_t& number) {
    reads.enter();
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      read_record(stmt, 2, layout, image);
      number = sqlite3_column_int64(stmt, 0);
      return kOk;
    }
    return rc == SQLITE_DONE ? kRecordNotFound : sqlite_error(rc);
  }

  int write(sqlite3_stmt* stmt) {
    reads.leave();
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }

  // The write `change` makes and the history entry `made` gives for it, as one:
  // inside the transaction of begin_writes (where a refused write leaves the others
  // standing), or as a transaction of their own.
  template <class Change, class Made>
  int recorded(const Change& change, const Made& made) {
    reads.leave();
    int code = step(savepoint);
    if (code != kOk) return code;
    code = change();
    if (code == kOk) code = add_entry(made());
    if (code == kOk) code = step(released);
    if (code != kOk) {
      step(rolled_back);
      step(released);
      // A commit that failed (a full disk) may leave the transaction open.
      if (!within_writes && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    }
    return code;
  }

  int step(sqlite3_stmt* stmt) {
    ResetOnExit reset{stmt};
    int rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? kOk : sqlite_error(rc);
  }

  int add_entry(const history::Entry& e) {
    const std::string_view kind = history::kind_name(e.kind);
    sqlite3_bind_int64(entered, 1, e.change);
    sqlite3_bind_int64(entered, 2, e.at);
    bind_text(entered, 3, history::os_user());
    bind_text(entered, 4, history::command());
    bind_text(entered, 5, e.key);
    bind_text(entered, 6, kind);
    if (e.before) bind_text(entered, 7, *e.before);
    if (e.after) bind_text(entered, 8, *e.after);
    sqlite3_bind_int64(entered, 9, e.number);
    return step(entered);
  }

  static void bind_text(sqlite3_stmt* stmt, int n, std::string_view text) {
    sqlite3_bind_text(stmt, n, text.data(), int(text.size()), SQLITE_STATIC);
  }

  // The highest record number in use, 0 for none.
  int last_number(int64_t& last) {
    Statement stmt;
    int rc = stmt.prepare(db, "SELECT coalesce(max(\"RECNO\"), 0) FROM " + schema::table(layout));
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    last = sqlite3_column_int64(stmt, 0);
    return rc == SQLITE_ROW ? SQLITE_OK : rc;
  }

  // The entries of the records above number `last`, as ADDs of one change.
  int add_entries_after(int64_t last) {
    Statement stmt;
    int rc = stmt.prepare(db, schema::table_sql(layout).add_history_of_added());
    if (rc != SQLITE_OK) return rc;
    const char separator[] = {history::kSeparator};
    sqlite3_bind_int64(stmt, 1, history::change_number());
    sqlite3_bind_int64(stmt, 2, history::now());
    bind_text(stmt, 3, history::os_user());
    bind_text(stmt, 4, history::command());
    sqlite3_bind_int64(stmt, 5, last);
    bind_text(stmt, 6, {separator, 1});
    rc = sqlite3_step(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // A PUT or DELETE that matched no row: another program changed or erased it.
  int changed_one(int code) const { return code == kOk && sqlite3_changes(db) == 0 ? kRecordHeld : code; }

  const Layout& layout;
  std::string path;
  std::string registered;  // canonical path while open
  sqlite3* db = nullptr;
  bool needs_build = false;
  bool within_writes = false;
  int lost_writes = kOk;  // why a transaction was undone before its end_writes
  Statement inserted, updated, erased, by_number, counted, noted, note_written, note_erased;
  Statement entered, savepoint, released, rolled_back;  // the history entry of a change
  ReadSnapshot reads;
  SqliteEntries sequential{layout, path, reads};
  std::vector<Statement> by_key, duplicate_of;
  StructureCheck structure;  // of a file opened to be read only
};

}  // namespace

std::unique_ptr<RecordStore> make_sqlite_store(const Layout& layout, const std::string& path) {
  return std::make_unique<SqliteStore>(layout, path);
}

int remove_sqlite_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  if (::unlink(path.c_str()) != 0) return kAccessDenied;
  remove_side_files(path);
  return kOk;
}

}  // namespace kel::records

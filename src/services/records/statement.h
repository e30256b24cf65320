// A prepared SQLite statement that finalizes itself, running plain SQL, and the
// read-only connections that work beside a store's own.
#pragma once

#include <sqlite3.h>

#include <string>

namespace kel::records {

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& o) noexcept : db_(o.db_), sql_(std::move(o.sql_)), stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    std::swap(db_, o.db_);
    std::swap(sql_, o.sql_);
    std::swap(stmt_, o.stmt_);
    return *this;
  }

  // Returns the SQLite result code; the statement is empty when it fails.
  int prepare(sqlite3* db, const std::string& sql) {
    defer(nullptr, {});
    return sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  // Prepared on first use instead: a file has some forty statements, of which a run
  // uses a few, and parsing them all cost more than opening the file. One that
  // cannot be prepared then stays empty, and stepping an empty statement gives
  // SQLITE_MISUSE, an error like any other. Empty `sql`: no statement at all.
  void defer(sqlite3* db, std::string sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db_ = sql.empty() ? nullptr : db;
    sql_ = std::move(sql);
  }
  sqlite3_stmt* get() const {
    if (!stmt_ && db_) {
      sqlite3_prepare_v3(db_, sql_.c_str(), int(sql_.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
      db_ = nullptr;  // tried once
    }
    return stmt_;
  }
  operator sqlite3_stmt*() const { return get(); }  // NOLINT: used as the handle it is

 private:
  mutable sqlite3* db_ = nullptr;  // set while a deferred statement waits
  std::string sql_;
  mutable sqlite3_stmt* stmt_ = nullptr;
};

// Names in double quotes are names, never strings: by default SQLite takes a quoted
// name that matches no column for a string, so a query on a file that lacks a
// column would compare against its name instead of failing.
inline void refuse_unknown_names(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

// How much of a file a connection reads through a memory map rather than read(2)
// copies, as a PRAGMA.
inline constexpr const char* kMapped = "PRAGMA mmap_size = 1073741824";

// Runs `sql` (one or more statements without results); returns the SQLite result code.
inline int exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// A column's bytes into `out` (reusing its storage). A NULL, which a damaged or
// foreign file may hold anywhere, reads as empty: every value read from a file is
// untrusted.
inline void assign_column(std::string& out, sqlite3_stmt* stmt, int col) {
  const void* bytes = sqlite3_column_blob(stmt, col);
  if (bytes == nullptr) return out.clear();
  out.assign(static_cast<const char*>(bytes), size_t(sqlite3_column_bytes(stmt, col)));
}

inline std::string column_string(sqlite3_stmt* stmt, int col) {
  std::string out;
  assign_column(out, stmt, col);
  return out;
}

// Leaves a statement ready for the next use, whatever happened to it.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    if (stmt) sqlite3_clear_bindings(stmt);  // which, unlike the others, takes no empty one
  }
};

// Opens a connection as sqlite3_open_v2 does, the library set up first: without
// its count of the memory in use, which takes one mutex for every allocation of
// every connection (Debian's SQLite has no lookaside memory either); the threads
// reading ahead queued on that mutex for a third of their time.
inline int open_connection(const std::string& path, int flags, sqlite3*& db) {
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;  // SQLITE_MISUSE once the library is running: it stays as it is
  return sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
}

// A connection of its own that only reads the file at `path`, beside the one its
// store holds (a structural check, a walk read ahead), set up as that one reads:
// the file mapped, unknown names refused. Returns the SQLite result code; `db` is
// to be closed whatever it is.
inline int open_reading_connection(const std::string& path, sqlite3*& db) {
  int rc = open_connection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, db);
  if (rc != SQLITE_OK) return rc;
  refuse_unknown_names(db);
  return exec(db, kMapped);
}

}  // namespace kel::records

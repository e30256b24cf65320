// A prepared SQLite statement that finalizes itself, and running plain SQL.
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
  Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    return *this;
  }

  // Returns the SQLite result code; the statement is empty when it fails.
  int prepare(sqlite3* db, const std::string& sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }
  operator sqlite3_stmt*() const { return stmt_; }  // NOLINT: used as the handle it is

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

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
    sqlite3_clear_bindings(stmt);
  }
};

}  // namespace kel::records

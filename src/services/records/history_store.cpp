/*
 * Reads and prunes history rows in whichever store the database setting names. A non-empty
 * connection leads to one table in the server's schema; otherwise the layouts' SQLite files are
 * opened one after another, and the first failing code skips the rest. On both sides a missing
 * history table means no entries, not an error. Rows gather in the caller's vector and are sorted
 * there, and done() puts the final code into the error state.
 */
#include "services/records/history_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/records/pg_session.h"
#include "services/records/posix_error.h"
#include "services/records/schema.h"
#include "services/records/sql_text.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records {
namespace {

constexpr int kBusyTimeoutMs = 2000;
// Both readers fetch by position: 0 to 3 are numbers, 4 to 9 the six texts, 10 and 11 the field
// lists that may be null. A change of order here must be made in read_file and read_server too.
constexpr const char* kColumns =
    "SELECT \"ENTRY\", \"CHANGE\", \"AT\", \"RECNO\", \"OS_USER\", \"DB_USER\", \"COMMAND\", \"FILE\", \"KEY\", "
    "\"KIND\", \"BEFORE\", \"AFTER\" FROM ";

int done(int code) {
  set_error(code);
  return code;
}

// ---- SQLite files

// The file of `layout` in the current directory, opened with `flags`; nullptr when
// its history table does not exist (code 0: a file made before the history), or
// for the code of a failure (a missing file among them).
sqlite3* open_history(const Layout& layout, int flags, int& code) {
  const std::string path(layout.file_name);
  struct stat st {};
  code = kOk;
  // Asking for the file first lets a missing one be reported from its errno, before SQLite is
  // involved.
  if (::stat(path.c_str(), &st) != 0) {
    code = dos_error(errno);
    return nullptr;
  }
  code = schema::check_header(path);
  sqlite3* db = nullptr;
  if (code == kOk) code = sqlite_error(open_connection(path, flags | SQLITE_OPEN_NOMUTEX, db));
  if (code == kOk) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    refuse_unknown_names(db);
  }
  Statement found;
  if (code == kOk) {
    code = sqlite_error(found.prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = " +
                                              sql::literal(sql::kHistoryTable)));
  }
  int rc = code == kOk ? sqlite3_step(found) : SQLITE_OK;
  // SQLITE_DONE means there is no such table: the code stays kOk, and the null return alone tells
  // the caller that there is nothing to read or prune.
  if (code == kOk && rc != SQLITE_ROW) code = rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  if (code != kOk || rc != SQLITE_ROW) {
    // The statement is let go before its connection. db is still null when the header check
    // failed, which sqlite3_close_v2 accepts as a no-op.
    found = {};
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

std::optional<std::string> optional_text(sqlite3_stmt* stmt, int col) {
  if (sqlite3_column_type(stmt, col) == SQLITE_NULL) return std::nullopt;
  return column_string(stmt, col);
}

int read_file(const Layout& layout, int64_t since, std::vector<HistoryRow>& out) {
  int code = kOk;
  sqlite3* db = open_history(layout, SQLITE_OPEN_READONLY, code);
  // A null connection is not always a failure; the code is kOk for a file without the table.
  if (!db) return code;
  {
    // The inner block ends the statement before the connection is closed.
    Statement stmt;
    int rc = stmt.prepare(db, std::string(kColumns) + sql::quoted(sql::kHistoryTable) + " WHERE \"AT\" >= ?1");
    if (rc == SQLITE_OK) sqlite3_bind_int64(stmt, 1, since);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      HistoryRow& h = out.emplace_back();
      h.entry = sqlite3_column_int64(stmt, 0);
      h.change = sqlite3_column_int64(stmt, 1);
      h.at = sqlite3_column_int64(stmt, 2);
      h.number = sqlite3_column_int64(stmt, 3);
      std::string* texts[] = {&h.os_user, &h.db_user, &h.command, &h.file, &h.key, &h.kind};
      for (int i = 0; i < 6; ++i) assign_column(*texts[i], stmt, 4 + i);
      h.before = optional_text(stmt, 10);
      h.after = optional_text(stmt, 11);
      // The loop goes on only from SQLITE_OK, so each row resets the code; SQLITE_DONE or an error
      // stays in rc for the line after the loop. Rows read before an error remain in out.
      rc = SQLITE_OK;
    }
    code = rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }
  sqlite3_close_v2(db);
  return code;
}

int prune_file(const Layout& layout, int64_t before, int64_t& removed) {
  int code = kOk;
  sqlite3* db = open_history(layout, SQLITE_OPEN_READWRITE, code);
  if (!db) return code;
  {
    Statement stmt;
    int rc = stmt.prepare(db, "DELETE FROM " + sql::quoted(sql::kHistoryTable) + " WHERE \"AT\" < ?1");
    if (rc == SQLITE_OK) {
      sqlite3_bind_int64(stmt, 1, before);
      rc = sqlite3_step(stmt);
    }
    // Adds to the count rather than setting it, since prune_history sums over several files.
    if (rc == SQLITE_DONE) removed += sqlite3_changes(db);
    code = rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }
  sqlite3_close_v2(db);
  return code;
}

// ---- the server

std::string server_history(const DatabaseSetting& db) {
  return sql::quoted(db.schema) + "." + sql::quoted(sql::kHistoryTable);
}

// Whether the schema has a history table.
int server_has_history(PgSession& session, const DatabaseSetting& db, bool& has) {
  PgParams p;
  p.text(server_history(db));
  PgResult r;
  // to_regclass gives NULL for a missing table instead of raising an error. It parses its argument
  // as an identifier, which is why the name is passed with its quotes.
  int code = session.run("kelvanor.history_exists", "SELECT CASE WHEN to_regclass($1) IS NULL THEN 0 ELSE 1 END::bigint",
                         p, r);
  has = code == kOk && pg_number(r.get(), 0, 0) == 1;
  return code;
}

int read_server(const DatabaseSetting& db, const std::vector<const Layout*>& layouts, int64_t since,
                std::vector<HistoryRow>& out) {
  PgSession& session = PgSession::of(db.connection);
  bool has = false;
  int code = server_has_history(session, db, has);
  if (code != kOk || !has) return code;
  PgParams p;
  p.number(since);
  PgResult r;
  // The schema is part of the SQL text, so it is part of the name as well; the existence query
  // takes it as a parameter and keeps one name.
  code = session.run("kelvanor.history." + db.schema, std::string(kColumns) + server_history(db) + " WHERE \"AT\" >= $1",
                     p, r);
  if (code != kOk) return code;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    const std::string file(pg_bytes(r.get(), row, 7));
    // One table serves the whole schema, so rows of files that were not asked for are dropped
    // here, by the layout's prefix.
    if (std::none_of(layouts.begin(), layouts.end(), [&](const Layout* l) { return l->prefix == file; })) continue;
    HistoryRow& h = out.emplace_back();
    h.entry = pg_number(r.get(), row, 0);
    h.change = pg_number(r.get(), row, 1);
    h.at = pg_number(r.get(), row, 2);
    h.number = pg_number(r.get(), row, 3);
    std::string* texts[] = {&h.os_user, &h.db_user, &h.command, &h.file, &h.key, &h.kind};
    for (int i = 0; i < 6; ++i) *texts[i] = pg_bytes(r.get(), row, 4 + i);
    // A null column leaves the optional unset, which keeps "no record" apart from an empty list.
    if (!PQgetisnull(r.get(), row, 10)) h.before = std::string(pg_bytes(r.get(), row, 10));
    if (!PQgetisnull(r.get(), row, 11)) h.after = std::string(pg_bytes(r.get(), row, 11));
  }
  return kOk;
}

int prune_server(const DatabaseSetting& db, int64_t before, int64_t& removed) {
  PgSession& session = PgSession::of(db.connection);
  bool has = false;
  int code = server_has_history(session, db, has);
  if (code != kOk || !has) return code;
  PgParams p;
  p.number(before);
  return session.write("kelvanor.prune." + db.schema, "DELETE FROM " + server_history(db) + " WHERE \"AT\" < $1", p,
                       removed);
}

}  // namespace

int read_history(const std::vector<const Layout*>& layouts, int64_t since, std::vector<HistoryRow>& out) {
  out.clear();
  const DatabaseSetting& db = database_setting();
  int code = kOk;
  if (!db.connection.empty()) {
    code = read_server(db, layouts, since, out);
  } else {
    for (const Layout* layout : layouts) {
      if (code == kOk) code = read_file(*layout, since, out);
    }
  }
  // Newest first; entries of one moment by the order they were written in.
  std::stable_sort(out.begin(), out.end(), [](const HistoryRow& a, const HistoryRow& b) {
    // Times 90, 100 and 100 with entries 12, 7 and 9 come out as 9, 7, 12. Entry numbers count
    // within one table, so between two SQLite files they only settle a tie; rows equal in both
    // keep the order they were read in.
    return a.at != b.at ? a.at > b.at : a.entry > b.entry;
  });
  return done(code);
}

int prune_history(const std::vector<const Layout*>& layouts, int64_t before, int64_t& removed) {
  removed = 0;
  const DatabaseSetting& db = database_setting();
  if (!db.connection.empty()) return done(prune_server(db, before, removed));
  int code = kOk;
  for (const Layout* layout : layouts) {
    // Each file is pruned on its own: if the second fails, the first stays pruned, its rows stay
    // counted in removed, and later files are left alone.
    if (code == kOk) code = prune_file(*layout, before, removed);
  }
  return done(code);
}

}  // namespace kel::records

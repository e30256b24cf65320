/*
 * Collects findings instead of stopping at the first: damage reported by the integrity pass does
 * not keep the key pass from running. Only a SQLite error ends the work, since each step runs only
 * while rc is still SQLITE_OK. The text of that error then goes into the result beside whatever
 * was found before it.
 */
#include "services/records/sqlite_file_check.h"

#include <sqlite3.h>

#include <cstring>

#include "services/records/error_state.h"
#include "services/records/record_image.h"
#include "services/records/sqlite_codec.h"
#include "services/records/schema.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records {
namespace {

constexpr int64_t kProgressEvery = 4096;

std::string failure_text(sqlite3* db, int rc) {
  return error_text(sqlite_error(rc)) + " (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
}

int integrity(sqlite3* db, FileCheck& result) {
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA integrity_check");
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string line = column_string(stmt, 0);
    // A sound file gives the single row "ok", so an empty list means no damage was found.
    if (line != "ok") result.integrity.push_back(line);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int stored_keys(sqlite3* db, const Layout& layout, FileCheck& result,
                const std::function<void(int64_t)>& progress) {
  Statement stmt;
  int rc = stmt.prepare(db, schema::table_sql(layout).select(sql::key_columns(layout)));
  if (rc != SQLITE_OK) return rc;
  // Column 0 is the record number and key k is column k + 1; with two keys the fields start at
  // column 3.
  const int first_field = 1 + int(layout.keys.size());
  std::string image(layout.record_length, ' ');
  int64_t read = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    read_record(stmt, first_field, layout, image.data());
    // The view points into SQLite's own row memory, valid only until the next step. NULL and
    // zero-length values both read as empty.
    auto stored = [&](size_t k) {
      const void* blob = sqlite3_column_blob(stmt, int(k) + 1);
      return blob ? std::string_view(static_cast<const char*>(blob), size_t(sqlite3_column_bytes(stmt, int(k) + 1)))
                  : std::string_view();
    };
    for (KeyId k : stale_keys(layout, image.data(), stored)) result.keys.push_back({k, sqlite3_column_int64(stmt, 0)});
    // 10,000 records give calls at 4096 and 8192, none for the rest.
    if (progress && ++read % kProgressEvery == 0) progress(read);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

FileCheck check_sqlite_file(const Layout& layout, const std::string& path,
                            const std::function<void(int64_t)>& progress) {
  FileCheck result;
  sqlite3* db = nullptr;
  int rc = open_reading_connection(path, db);
  if (rc == SQLITE_OK) rc = exec(db, "BEGIN");  // both passes see one state of the file
  if (rc == SQLITE_OK) rc = integrity(db, result);
  if (rc == SQLITE_OK) rc = stored_keys(db, layout, result, progress);
  // The message belongs to the connection, so it is fetched before the close.
  if (rc != SQLITE_OK) result.failure = failure_text(db, rc);
  sqlite3_close_v2(db);
  return result;
}

}  // namespace kel::records

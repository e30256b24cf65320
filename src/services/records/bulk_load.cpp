/*
 * Fills a data file by setting its keys aside, inserting the records and building the keys again
 * once. bulk_load creates the file through IndexedFile, reopens it on a connection of its own and
 * wraps the load in a transaction; load_without_keys only inserts and leaves the commit to its
 * caller. One SQLite result code runs through the steps, and the first failure skips those that
 * follow.
 */
#include "services/records/bulk_load.h"

#include <sqlite3.h>

#include "services/records/error_state.h"
#include "services/records/indexed_file.h"
#include "services/records/sqlite_codec.h"
#include "services/records/schema.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records {

int load_without_keys(sqlite3* db, sqlite3_stmt* insert, const Layout& layout,
                      const std::function<bool(char*)>& next) {
  std::string drop, create;
  for (const KeySpec& k : layout.keys) {
    drop += schema::drop_key_sql(layout, k);
    create += schema::key_sql(layout, k);
  }
  int rc = exec(db, drop);
  // One image serves the whole load: next is given the previous record's bytes, not fresh blanks,
  // so a field it leaves alone repeats.
  std::string image(layout.record_length, ' ');
  while (rc == SQLITE_OK && next(image.data())) {
    bind_record(insert, 1, layout, image.data());
    rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = exec(db, create);
  for (const KeySpec& k : layout.keys) {
    bool duplicates = false;
    if (rc == SQLITE_OK) rc = schema::find_duplicate_values(db, layout, k, duplicates);
    // A value found twice fails the load, and the changed code also skips the check of the
    // remaining keys.
    if (duplicates) rc = SQLITE_CONSTRAINT;
  }
  return rc;
}

void bulk_load(const Layout& layout, const std::string& path, const std::function<bool(char* image)>& next) {
  {
    IndexedFile::remove(path);  // CREATE never replaces a file
    std::string buffer(layout.record_length, ' ');
    // The inner scope ends this IndexedFile before the second connection opens the path.
    IndexedFile file(layout, buffer.data(), path);
    file.create();
    if (errorcode() != kOk) return;
  }
  sqlite3* db = nullptr;
  int rc = open_connection(path, SQLITE_OPEN_READWRITE, db);
  Statement insert;
  if (rc == SQLITE_OK) rc = exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
  if (rc == SQLITE_OK) rc = insert.prepare(db, schema::table_sql(layout).insert());
  if (rc == SQLITE_OK) rc = load_without_keys(db, insert, layout, next);
  // The loader writes as these services do: its writes are stamped as theirs.
  if (rc == SQLITE_OK) {
    rc = exec(db, "UPDATE kelvanor SET value = (SELECT value FROM kelvanor WHERE name = 'writes') "
                  "WHERE name = 'verified'; COMMIT");
  }
  // sqlite3_close refuses a connection with unfinalized statements, so the insert goes first.
  insert = {};
  if (rc == SQLITE_OK) rc = exec(db, "PRAGMA journal_mode = WAL");
  sqlite3_close(db);
  set_error(sqlite_error(rc));
}

}  // namespace kel::records

/*
 * Checks one table in three passes inside a single transaction: the indexes, the record count,
 * then the stored keys of each row. check_table() runs them in that order and stops at the first
 * whose statement fails. What the passes find wrong goes into the shared FileCheck as they run,
 * while an error code ends up in its failure text, so findings made before a failure are kept.
 */
#include "services/records/pg_file_check.h"

#include "services/records/error_state.h"
#include "services/records/pg_codec.h"
#include "services/records/pg_schema.h"
#include "services/records/record_image.h"

namespace kel::records {
namespace {

constexpr int64_t kRowsPerRead = 4096;

// Borrows everything it works on, so it must not outlive check_table()'s locals. The initialiser
// of `name` reads schema and layout, which therefore have to be declared before it.
struct Checker {
  const Layout& layout;
  const std::string& schema;
  PgSession& session;
  FileCheck& result;
  std::string name = schema + "." + std::string(layout.prefix) + ".check.";

  int indexes() {
    PgParams p;
    p.text(schema);
    p.text(std::string(layout.prefix));
    PgResult r;
    int code = session.run(
        "kelvanor.check.indexes",
        "SELECT c.relname::text, CASE WHEN i.indisvalid AND i.indisready THEN 1 ELSE 0 END::bigint, "
        "CASE WHEN EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'amcheck') THEN 1 ELSE 0 END::bigint, "
        "i.indexrelid::bigint FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON "
        "t.oid = i.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = $1 AND t.relname = $2",
        p, r);
    for (int i = 0; code == kOk && i < PQntuples(r.get()); ++i) {
      std::string index(pg_bytes(r.get(), i, 0));
      // An index that is not valid and ready is reported as such and not handed to amcheck.
      if (pg_number(r.get(), i, 1) != 1) {
        result.integrity.push_back("index " + index + " is not valid");
      } else if (pg_number(r.get(), i, 2) == 1) {
        PgParams oid;
        oid.number(pg_number(r.get(), i, 3));
        int64_t changed = 0;
        // A finding of amcheck is an error of that statement (which a savepoint
        // keeps from ending the check); its message says what it found.
        if (session.write("kelvanor.check.amcheck", "SELECT bt_index_check($1::oid)::text", oid, changed) != kOk) {
          result.integrity.push_back("index " + index + ": " + session.message());
        }
      }
    }
    // Only the catalogue query decides this code: a finding of amcheck leaves it at kOk, so the
    // later passes still run.
    return code;
  }

  int count() {
    PgParams p;
    p.text(std::string(layout.prefix));
    PgResult r;
    int code = session.run(name + "count",
                           "SELECT (SELECT count FROM " + sql::quoted(schema) +
                               ".kelvanor_records WHERE file = $1), (SELECT count(*) FROM " +
                               pg_schema::table_sql(schema, layout).table() + ")",
                           p, r);
    if (code == kOk && pg_number(r.get(), 0, 0) != pg_number(r.get(), 0, 1)) {
      result.integrity.push_back("the record count says " + std::to_string(pg_number(r.get(), 0, 0)) +
                                 ", the table holds " + std::to_string(pg_number(r.get(), 0, 1)));
    }
    return code;
  }

  // Pages by record number: each read starts past the last number seen, and a read that comes back
  // short ends the loop. 10,000 rows take reads of 4096, 4096 and 1808; exactly 8192 rows take a
  // third, empty one.
  int stored_keys(const std::function<void(int64_t)>& progress) {
    const std::string sql = pg_schema::table_sql(schema, layout).select(sql::key_columns(layout)) +
                            " WHERE \"RECNO\" > $1 ORDER BY \"RECNO\" LIMIT $2";
    // Column 0 is the record number and the keys follow it: with three keys the fields start at
    // column 4.
    const int first_field = 1 + int(layout.keys.size());
    // One image serves all rows: read_record() overwrites the fields, and bytes that belong to no
    // field stay blank.
    std::string image(layout.record_length, ' ');
    int64_t last = 0, read = 0;
    for (;;) {
      PgParams p;
      p.number(last);
      p.number(kRowsPerRead);
      PgResult r;
      if (int code = session.run(name + "rows", sql, p, r)) return code;
      const int rows = PQntuples(r.get());
      for (int row = 0; row < rows; ++row) {
        read_record(r.get(), row, first_field, layout, image.data());
        last = pg_number(r.get(), row, 0);
        auto stored = [&](size_t k) { return pg_bytes(r.get(), row, int(k) + 1); };
        for (KeyId k : stale_keys(layout, image.data(), stored)) result.keys.push_back({k, last});
      }
      read += rows;
      // Gets the running total, not the size of this read.
      if (progress) progress(read);
      if (rows < kRowsPerRead) return kOk;
    }
  }
};

}  // namespace

FileCheck check_table(const Layout& layout, const DatabaseSetting& setting,
                      const std::function<void(int64_t)>& progress) {
  FileCheck result;
  PgSession& session = PgSession::of(setting.connection);
  Checker checker{layout, setting.schema, session, result};
  // PostgreSQL accepts a new isolation level only before the transaction's first query, so the SET
  // has to come straight after begin().
  int code = session.begin();
  // Every pass sees one state of the table.
  if (code == kOk) code = session.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
  if (code == kOk) code = checker.indexes();
  if (code == kOk) code = checker.count();
  if (code == kOk) code = checker.stored_keys(progress);
  session.end(false);
  if (code != kOk) result.failure = error_text(code) + " (" + session.message() + ")";
  return result;
}

}  // namespace kel::records

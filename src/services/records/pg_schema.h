// How a layout lies in a PostgreSQL schema: a table named by the file's prefix with
// the same columns, key columns and unique indexes as in a SQLite file, the
// record number an identity column; beside the five tables, "kelvanor" holds each
// file's schema version, layout and keys flag, "kelvanor_records" its record count
// (kept by statement triggers, so RECORDS costs one lookup).
#pragma once

#include <string>

#include "services/records/layout.h"
#include "services/records/pg_session.h"
#include "services/records/sql_text.h"

namespace kel::records::pg_schema {

// The statements of the file's table in `schema`, with the server's parameters ($1).
sql::TableSql table_sql(const std::string& schema, const Layout& layout);
// A write of the table (`write`: an INSERT, UPDATE or DELETE of sql::TableSql
// with `parameters` parameters) and the history entry of each row it wrote, as one
// statement; the entry's parameters follow the write's. It gives back the number of
// every record written.
std::string recorded_sql(const sql::TableSql& table, const std::string& write, int parameters);
// COPY FROM STDIN of the written columns.
std::string copy_sql(const sql::TableSql& table);

// CREATE: the schema's shared tables when missing and the file's table, in one
// transaction that another copy making the same file waits for. 0 or the code.
int create(PgSession& session, const std::string& schema, const Layout& layout);
// OPEN's checks: 0, 2 no such table, 36 not ours, 47 another layout, 46 keys to
// rebuild, 67 no right to write, or the code of a failed read.
int check(PgSession& session, const std::string& schema, const Layout& layout);
// BUILD: every key column recomputed where it differs, every index made anew, the
// count recounted and the keys marked sound; 40 if a unique key finds duplicates.
int build(PgSession& session, const std::string& schema, const Layout& layout);

}  // namespace kel::records::pg_schema

// How a layout lies in a PostgreSQL schema: a table named by the file's prefix with
// the same columns, key columns and unique indexes as in a SQLite file, the
// record number an identity column; beside the five tables, "kelvanor" holds each
// file's schema version, layout and keys flag, "kelvanor_records" its record count
// (kept by statement triggers, so RECORDS costs one lookup).
#pragma once

#include <string>

#include "services/records/indexed_file.h"
#include "services/records/pg_session.h"

namespace kel::records::pg_schema {

std::string parameter(int n);  // $n
std::string table(const std::string& schema, const Layout& layout);
std::string select_sql(const std::string& schema, const Layout& layout, const std::string& second);
// Parameters: the fields, then the keys; gives back the new record number.
std::string insert_sql(const std::string& schema, const Layout& layout);
// COPY FROM STDIN of the fields, then the keys.
std::string copy_sql(const std::string& schema, const Layout& layout);
// Parameters: the new fields, the new keys, the record number, the fields as read.
std::string update_sql(const std::string& schema, const Layout& layout);
// Parameters: the record number, the fields as read.
std::string delete_sql(const std::string& schema, const Layout& layout);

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

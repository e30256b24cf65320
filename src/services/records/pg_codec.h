// Between a record image and a row of its PostgreSQL table: the same columns as in
// a SQLite file (each string without its trailing blanks as UTF-8 TEXT, each number
// as BIGINT, each key as its exact key value in BYTEA), in binary form.
#pragma once

#include <libpq-fe.h>

#include <string>

#include "services/records/layout.h"
#include "services/records/pg_session.h"

namespace kel::records {

// Appends the fields of `image` in layout order.
void add_fields(PgParams& params, const Layout& layout, const char* image);
// Appends the key values of `image` in key order.
void add_keys(PgParams& params, const Layout& layout, const char* image);
// Appends the fields, then the key values, of `image` as one line of COPY's text
// form.
void append_copy_row(std::string& out, const Layout& layout, const char* image);
// Reads the fields from columns first, first+1, ... of `row` into `image`.
void read_record(const PGresult* r, int row, int first, const Layout& layout, char* image);

}  // namespace kel::records

// Between a record image and a row of its SQLite file: the bound parameters of a
// write and the columns of a read. A row stores each string without its trailing
// blanks as UTF-8, each number as an integer; each key as its exact key value.
#pragma once

#include <sqlite3.h>

#include "services/records/layout.h"

namespace kel::records {

// Binds the fields of `image` to parameters first, first+1, ... in layout order.
// Returns the next free parameter index.
int bind_fields(sqlite3_stmt* stmt, int first, const Layout& layout, const char* image);

// Binds the fields of `image` to parameters first, first+1, ... in layout order, then
// its key values in key order. Returns the next free parameter index.
int bind_record(sqlite3_stmt* stmt, int first, const Layout& layout, const char* image);

// Reads the fields from columns first, first+1, ... in layout order into `image`.
void read_record(sqlite3_stmt* stmt, int first, const Layout& layout, char* image);
// Reads field `f` of `image` from column `col`.
void read_field(sqlite3_stmt* stmt, int col, const FieldSpec& f, char* image);

// Makes kelvanor_key(k, components of key k in key order) known to `db`: the key
// value of key k computed from the stored fields, so that one UPDATE can set every
// key column from its record. Returns the SQLite result code.
int register_key_function(sqlite3* db, const Layout& layout);

}  // namespace kel::records

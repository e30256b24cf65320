// Writing a new data file in one go, for large generated data sets (benchmarks):
// the records go in inside one transaction with the journal and syncing off, and the
// keys are built once at the end. A crash while loading leaves a file to be thrown
// away; the program itself loads only through IndexedFile::add_all, which shares
// the loading but keeps it to one durable transaction.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

#include "services/records/layout.h"

namespace kel::records {

// Inside an open transaction: sets the keys of `layout` aside, inserts the records
// `next` writes into the image it is given (with `insert`, sql::TableSql::insert) until
// it returns false, and builds the keys again. Returns the SQLite result code; on
// failure the transaction must be rolled back.
int load_without_keys(sqlite3* db, sqlite3_stmt* insert, const Layout& layout,
                      const std::function<bool(char* image)>& next);

// Creates `path` (replacing it) and fills it with the records `next` writes into
// the image it is given, until it returns false. The file is closed afterwards and
// opens like any other. Sets the error state.
void bulk_load(const Layout& layout, const std::string& path, const std::function<bool(char* image)>& next);

}  // namespace kel::records

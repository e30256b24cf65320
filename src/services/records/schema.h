// How a layout lies in its SQLite file: a table named by the file's prefix with the
// record number as rowid, one readable column per field, one BLOB column per key
// holding its exact key value, a SQLite index per key, and a small table
// "kelvanor" with the schema version, the layout, the record count and whether the
// keys are sound. The file's application id marks it as ours.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "services/records/indexed_file.h"

namespace kel::records::schema {

constexpr int kApplicationId = 0x4B454C56;  // "KELV"
constexpr int kVersion = 1;

std::string quoted(std::string_view name);
std::string table(const Layout& layout);
// The layout as it is stored in the file and compared at OPEN.
std::string describe(const Layout& layout);
std::string index_name(const Layout& layout, const KeySpec& key);
std::string create_index_sql(const Layout& layout, const KeySpec& key);
// SELECT of the record number, `second` (a key column or NULL) and the fields, in
// that column order, from the file's table; a WHERE or ORDER BY may follow.
std::string select_sql(const Layout& layout, const std::string& second);
// INSERT of a record: parameters 1.. are the fields, then the keys (bind_record's
// order).
std::string insert_sql(const Layout& layout);
// UPDATE of a record in the same parameter order; its number is the last parameter.
std::string update_sql(const Layout& layout);
// Everything CREATE makes, in one script.
std::string create_sql(const Layout& layout);

// Checks an opened file against the layout: 0, 36 not ours, 47 another layout,
// 46 keys to rebuild (missing or altered index, or an interrupted BUILD), or the
// code of a read error.
int check(sqlite3* db, const Layout& layout);
// The index part of check(): 0 when every key's index stands as CREATE makes it, 46
// when one is missing or altered.
int check_indexes(sqlite3* db, const Layout& layout);

}  // namespace kel::records::schema

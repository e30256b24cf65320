// How a layout lies in its SQLite file: a table named by the file's prefix with the
// record number as rowid, one readable column per field, one BLOB column per key
// holding its exact key value, a SQLite index per key, and a small table
// "kelvanor" with the schema version, the layout, the record count, whether the
// keys are sound and the write stamp. The file's application id marks it as ours.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "services/records/layout.h"
#include "services/records/sql_text.h"

namespace kel::records::schema {

using sql::kApplicationId;
using sql::kVersion;

std::string table(const Layout& layout);
// The file's record count, kept beside the records (RECORDS).
inline constexpr const char* kRecordCount = "SELECT value FROM kelvanor WHERE name = 'records'";
// The statements of the file's table, with SQLite's parameters (?1).
sql::TableSql table_sql(const Layout& layout);
// The history table (history.h), made when the file lacks it.
std::string create_history_sql();
// Everything CREATE makes, in one script.
std::string create_sql(const Layout& layout);
// The bytes of a new empty file of the layout: create_sql run in memory.
// Returns 0 or the error code.
int empty_image(const Layout& layout, std::string& image);

// The stamp that lets BUILD know the keys are current without reading them. Every
// write to the table, by any program, adds one to the kelvanor row "writes" (a
// trigger stored in the file); every write through these services also adds one
// to "verified" in the same statement (a TEMP trigger of the services' own
// connection, verifier_sql). The two agree only while nobody else has written.
// stamp_sql (re)makes the stored triggers and sets both rows equal; run inside
// BUILD's transaction, after the keys are recomputed.
std::string stamp_sql(const Layout& layout);
std::string verifier_sql(const Layout& layout);
// True when the keys are known to be current: flag sound, every index and stamp
// trigger as made, "writes" equal to "verified". Reads only the small tables.
bool keys_current(sqlite3* db, const Layout& layout);
// One UPDATE that sets every key column from its record's fields through the
// kelvanor_key function (sqlite_codec.h).
std::string recompute_keys_sql(const Layout& layout);
// Reads the first bytes of a file without SQLite, which might write to it: 36
// unless it is a SQLite file that may be ours, else 0 (or the code of a read
// error). A file refused here is never handed to SQLite.
int check_header(const std::string& path);
// SQLite's structural check of every b-tree: 0, or 36 for a damaged file. Bounded
// on any input, unlike a scan that updates the table it walks.
int quick_check(sqlite3* db);

// The objects that make key `key` in a file: its index and, where the index also
// holds the record (a layout whose every field is part of each key, such as the
// installations), the triggers that keep the key's values unique. Such an index
// orders by the key value and then holds the fields, so a walk in key order reads
// the index alone, never the table; SQLite can then no longer hold the value unique
// by the index, so the triggers refuse a second record with it (SQLITE_CONSTRAINT,
// as the index would). Files made before keep the plain index, which check()
// accepts; BUILD makes the covering one.
std::string key_sql(const Layout& layout, const KeySpec& key);
// Whether every field of the layout is a component of `key`: the layouts whose key
// indexes are made in the covering form.
bool holds_record(const Layout& layout, const KeySpec& key);
// Drops what key_sql makes, where it exists.
std::string drop_key_sql(const Layout& layout, const KeySpec& key);
// Whether two records hold one value of unique key `key` while its index cannot
// tell (the covering form): 0 and `found`, or the SQLite result code.
int find_duplicate_values(sqlite3* db, const Layout& layout, const KeySpec& key, bool& found);

// Checks an opened file against the layout: 0, 36 not ours, 47 another layout,
// 46 keys to rebuild (missing or altered index, or an interrupted BUILD), or the
// code of a read error.
int check(sqlite3* db, const Layout& layout);
// Whether every key's objects stand as key_sql makes them now (not in an older
// form).
bool indexes_as_made(sqlite3* db, const Layout& layout);
// The index part of check(): 0 when every key's index stands as CREATE makes it, 46
// when one is missing or altered.
int check_indexes(sqlite3* db, const Layout& layout);

}  // namespace kel::records::schema

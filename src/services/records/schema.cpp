#include "services/records/schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "services/records/error_state.h"
#include "services/records/posix_error.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records::schema {
using sql::literal;
using sql::quoted;

std::string table(const Layout& layout) { return quoted(layout.prefix); }

sql::TableSql table_sql(const Layout& layout) {
  return sql::TableSql(layout, table(layout), sql::numbered_question, quoted(sql::kHistoryTable));
}

std::string create_history_sql() { return sql::create_history(quoted(sql::kHistoryTable), "INTEGER PRIMARY KEY"); }

bool holds_record(const Layout& layout, const KeySpec& key) {
  for (int f = 0; f < int(layout.fields.size()); ++f) {
    bool found = false;
    for (int c : key.components) found |= c == f;
    if (!found) return false;
  }
  return true;
}

namespace {

// A trigger that adds one to the kelvanor row `counter` on every `event` of the
// layout's table; a TEMP one lives only in the connection that made it (its body
// names kelvanor unqualified, as a trigger must; no temp table bears that name).
std::string counting_trigger(const Layout& layout, bool temp, const char* event, const char* counter) {
  return std::string(temp ? "CREATE TEMP TRIGGER " : "CREATE TRIGGER ") +
         quoted(std::string(layout.prefix) + "_" + counter + "_" + event) + " AFTER " + event + " ON " +
         (temp ? "main." : "") + table(layout) + " BEGIN UPDATE kelvanor SET value = value + 1 WHERE name = '" + counter + "'; END";
}

constexpr const char* kWriteEvents[] = {"INSERT", "UPDATE", "DELETE"};

// The objects a file must hold exactly as made: name (quoted) and SQL.
using Objects = std::map<std::string, std::string>;

const char* const kUniqueEvents[] = {"INSERT", "UPDATE"};

// The objects of one key: its index, in the covering form or the plain one, and
// the covering form's triggers.
Objects key_objects(const Layout& layout, const KeySpec& key, bool covering) {
  const sql::TableSql t = table_sql(layout);
  const std::string name = t.index_name(key);
  Objects o;
  if (!covering) {
    o[quoted(name)] = t.create_index(key);
    return o;
  }
  std::string columns = quoted(key.name) + (key.unique ? "" : ", \"RECNO\"");
  for (const FieldSpec& f : layout.fields) columns += ", " + quoted(f.name);
  o[quoted(name)] = std::string(key.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoted(name) + " ON " +
                    t.table() + " (" + columns + ")";
  if (!key.unique) return o;
  for (const char* event : kUniqueEvents) {
    const std::string trigger = name + "_unique_" + event;
    const bool update = std::string_view(event) == "UPDATE";
    o[quoted(trigger)] = "CREATE TRIGGER " + quoted(trigger) + " BEFORE " + event + " ON " + t.table() +
                         " WHEN EXISTS (SELECT 1 FROM " + t.table() + " WHERE " + quoted(key.name) + " = NEW." +
                         quoted(key.name) + (update ? " AND \"RECNO\" <> OLD.\"RECNO\"" : "") +
                         ") BEGIN SELECT RAISE(ABORT, " + literal(name + " holds each value once") + "); END";
  }
  return o;
}

Objects key_indexes(const Layout& layout) {
  Objects o;
  for (const KeySpec& k : layout.keys) o.merge(key_objects(layout, k, holds_record(layout, k)));
  return o;
}

Objects stamp_triggers(const Layout& layout) {
  Objects o;
  for (const char* event : kWriteEvents) {
    o[quoted(std::string(layout.prefix) + "_writes_" + event)] = counting_trigger(layout, false, event, "writes");
  }
  return o;
}

// The file's named objects as name -> the SQL that made them; 36 when they cannot
// be read.
int read_objects(sqlite3* db, Objects& found) {
  Statement stmt;
  int rc;
  if (stmt.prepare(db, "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL") != SQLITE_OK) {
    return kInvalidDataFile;
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) found[quoted(column_string(stmt, 0))] = column_string(stmt, 1);
  return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
}

// 0 when every object stands as made, 46 when one is missing or altered.
int check_objects(const Objects& found, const Objects& expected) {
  for (const auto& [name, sql] : expected) {
    auto it = found.find(name);
    if (it == found.end() || it->second != sql) return kKeysMustBeRebuilt;
  }
  return kOk;
}

int check_objects(sqlite3* db, const Objects& expected) {
  Objects found;
  const int code = read_objects(db, found);
  return code == kOk ? check_objects(found, expected) : code;
}

// The kelvanor table as name -> value; 36 when it cannot be read.
int read_meta(sqlite3* db, std::map<std::string, std::string>& meta) {
  Statement stmt;
  int rc;
  if (stmt.prepare(db, "SELECT name, value FROM kelvanor") != SQLITE_OK) return kInvalidDataFile;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) meta[column_string(stmt, 0)] = column_string(stmt, 1);
  return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
}

}  // namespace

std::string key_sql(const Layout& layout, const KeySpec& key) {
  std::string sql;
  for (const auto& [name, create] : key_objects(layout, key, holds_record(layout, key))) sql += create + ";\n";
  return sql;
}

std::string drop_key_sql(const Layout& layout, const KeySpec& key) {
  std::string sql = "DROP INDEX IF EXISTS " + quoted(table_sql(layout).index_name(key)) + ";\n";
  for (const char* event : kUniqueEvents) {
    sql += "DROP TRIGGER IF EXISTS " + quoted(table_sql(layout).index_name(key) + "_unique_" + event) + ";\n";
  }
  return sql;
}

int find_duplicate_values(sqlite3* db, const Layout& layout, const KeySpec& key, bool& found) {
  found = false;
  if (!key.unique || !holds_record(layout, key)) return SQLITE_OK;
  Statement stmt;
  int rc = stmt.prepare(db, "SELECT 1 FROM " + table(layout) + " GROUP BY " + quoted(key.name) +
                                " HAVING count(*) > 1 LIMIT 1");
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  found = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string stamp_sql(const Layout& layout) {
  std::string sql;
  for (const auto& [name, create] : stamp_triggers(layout)) {
    sql += "DROP TRIGGER IF EXISTS " + name + ";\n" + create + ";\n";
  }
  return sql + "INSERT OR REPLACE INTO kelvanor VALUES ('writes', 0), ('verified', 0);\n";
}

std::string verifier_sql(const Layout& layout) {
  std::string sql;
  for (const char* event : kWriteEvents) sql += counting_trigger(layout, true, event, "verified") + ";\n";
  return sql;
}

std::string recompute_keys_sql(const Layout& layout) {
  std::string sets, differs;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    std::string value = "kelvanor_key(" + std::to_string(k);
    for (int c : layout.keys[k].components) value += ", " + quoted(layout.fields[c].name);
    value += ")";
    sets += (k ? ", " : "") + quoted(layout.keys[k].name) + " = " + value;
    differs += (k ? " OR " : "") + quoted(layout.keys[k].name) + " IS NOT " + value;
  }
  // Only the rows whose stored keys are wrong are written: a rebuild of a sound
  // file reads it and writes next to nothing.
  return "UPDATE " + table(layout) + " SET " + sets + " WHERE " + differs;
}

std::string create_sql(const Layout& layout) {
  std::string t = table(layout);
  std::string sql = "PRAGMA application_id = " + std::to_string(kApplicationId) + ";\n";
  sql += "CREATE TABLE " + t + " (\"RECNO\" INTEGER PRIMARY KEY";
  for (const FieldSpec& f : layout.fields) {
    sql += ", " + quoted(f.name) + (f.type == FieldType::String ? " TEXT" : " INTEGER") + " NOT NULL";
  }
  for (const KeySpec& k : layout.keys) sql += ", " + quoted(k.name) + " BLOB NOT NULL";
  sql += ");\n";
  sql += "CREATE TABLE kelvanor (name TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID;\n";
  sql += "INSERT INTO kelvanor VALUES ('schema', " + std::to_string(kVersion) + "), ('layout', " +
         literal(records::sql::describe(layout)) + "), ('records', 0), ('keys', 'sound');\n";
  // The count lives beside the records so that RECORDS costs one lookup and stays
  // right whoever writes the table.
  sql += "CREATE TRIGGER " + quoted(std::string(layout.prefix) + "_added") + " AFTER INSERT ON " + t +
         " BEGIN UPDATE kelvanor SET value = value + 1 WHERE name = 'records'; END;\n";
  sql += "CREATE TRIGGER " + quoted(std::string(layout.prefix) + "_removed") + " AFTER DELETE ON " + t +
         " BEGIN UPDATE kelvanor SET value = value - 1 WHERE name = 'records'; END;\n";
  for (const KeySpec& k : layout.keys) sql += key_sql(layout, k);
  sql += create_history_sql() + ";\n";
  return sql + stamp_sql(layout);
}

int empty_image(const Layout& layout, std::string& image) {
  sqlite3* db = nullptr;
  int rc = open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, db);
  if (rc == SQLITE_OK) rc = exec(db, create_sql(layout));
  sqlite3_int64 size = 0;
  unsigned char* bytes = rc == SQLITE_OK ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
  if (bytes) image.assign(reinterpret_cast<const char*>(bytes), size_t(size));
  // Bytes 18 and 19 of the header are the file format's journal mode, 2 for WAL:
  // the file starts in WAL, so that no opener ever has to switch it (which takes
  // the file exclusively while another copy may be opening it too).
  if (image.size() >= 100) image[18] = image[19] = 2;
  sqlite3_free(bytes);
  sqlite3_close(db);
  return rc != SQLITE_OK ? sqlite_error(rc) : bytes ? kOk : 8;  // INSUFFICIENT MEMORY
}

int check(sqlite3* db, const Layout& layout) {
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA application_id");
  if (rc != SQLITE_OK) return sqlite_error(rc);
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) return sqlite_error(rc) == kOk ? kInvalidDataFile : sqlite_error(rc);
  if (sqlite3_column_int(stmt, 0) != kApplicationId) return kInvalidDataFile;

  std::map<std::string, std::string> meta;
  int code = read_meta(db, meta);
  if (code != kOk) return code;
  if (meta["schema"] != std::to_string(kVersion)) return kInvalidDataFile;
  if (meta["layout"] != sql::describe(layout)) return kInvalidRecordDeclaration;
  if (meta["keys"] != "sound") return kKeysMustBeRebuilt;
  return check_indexes(db, layout);
}

int check_indexes(sqlite3* db, const Layout& layout) {
  Objects found;
  if (int code = read_objects(db, found); code != kOk) return code;
  // Each key as made now, or as files made before made it.
  for (const KeySpec& k : layout.keys) {
    int code = check_objects(found, key_objects(layout, k, holds_record(layout, k)));
    if (code == kKeysMustBeRebuilt && holds_record(layout, k)) code = check_objects(found, key_objects(layout, k, false));
    if (code != kOk) return code;
  }
  return kOk;
}

bool indexes_as_made(sqlite3* db, const Layout& layout) { return check_objects(db, key_indexes(layout)) == kOk; }

bool keys_current(sqlite3* db, const Layout& layout) {
  std::map<std::string, std::string> meta;
  if (read_meta(db, meta) != kOk || meta["keys"] != "sound") return false;
  if (meta["writes"].empty() || meta["writes"] != meta["verified"]) return false;
  Objects expected = key_indexes(layout);
  expected.merge(stamp_triggers(layout));
  return check_objects(db, expected) == kOk;
}

int check_header(const std::string& path) {
  // The header of a SQLite file: its magic text, and the application id at byte 68
  // (big-endian). 0 is let through for SQLite to judge, since a file whose first
  // commit still waits in its -wal shows 0 here.
  char header[100];
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return dos_error(errno);
  ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (n != ssize_t(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) return kInvalidDataFile;
  uint32_t id = 0;
  for (int i = 68; i < 72; ++i) id = id << 8 | uint8_t(header[i]);
  return id == uint32_t(kApplicationId) || id == 0 ? kOk : kInvalidDataFile;
}

int quick_check(sqlite3* db) {
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA quick_check(1)");
  if (rc != SQLITE_OK) return sqlite_error(rc);
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) return sqlite_error(rc) == kOk ? kInvalidDataFile : sqlite_error(rc);
  return column_string(stmt, 0) == "ok" ? kOk : kInvalidDataFile;
}

}  // namespace kel::records::schema

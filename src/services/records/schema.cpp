#include "services/records/schema.h"

#include <map>

#include "services/records/error_state.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records::schema {
namespace {

const char* type_name(FieldType t) {
  switch (t) {
    case FieldType::String: return "STRING";
    case FieldType::Short: return "SHORT";
    case FieldType::Long: return "LONG";
  }
  return "?";
}

std::string literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string table(const Layout& layout) { return quoted(layout.prefix); }

std::string describe(const Layout& layout) {
  std::string d = std::string(layout.prefix) + " " + std::to_string(layout.record_length) + "\n";
  for (const FieldSpec& f : layout.fields) {
    d += std::string(f.name) + " " + type_name(f.type) + " " + std::to_string(f.offset) + " " +
         std::to_string(f.length) + "\n";
  }
  for (const KeySpec& k : layout.keys) {
    d.append(k.name).append(k.unique ? " KEY" : " INDEX");
    for (int c : k.components) d.append(" ").append(layout.fields[c].name);
    d.append("\n");
  }
  return d;
}

std::string index_name(const Layout& layout, const KeySpec& key) {
  return quoted(std::string(layout.prefix) + "_" + std::string(key.name));
}

std::string create_index_sql(const Layout& layout, const KeySpec& key) {
  // An index orders equal values by record number; a key has none to order.
  return std::string(key.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + index_name(layout, key) +
         " ON " + table(layout) + " (" + quoted(key.name) + (key.unique ? ")" : ", \"RECNO\")");
}

namespace {

// The columns a record is written to: its fields, then its key values.
std::vector<std::string> written_columns(const Layout& layout) {
  std::vector<std::string> columns;
  for (const FieldSpec& f : layout.fields) columns.push_back(quoted(f.name));
  for (const KeySpec& k : layout.keys) columns.push_back(quoted(k.name));
  return columns;
}

}  // namespace

std::string select_sql(const Layout& layout, const std::string& second) {
  std::string s = "SELECT \"RECNO\", " + second;
  for (const FieldSpec& f : layout.fields) s.append(", ").append(quoted(f.name));
  return s + " FROM " + table(layout);
}

std::string insert_sql(const Layout& layout) {
  std::string columns, values;
  for (const std::string& c : written_columns(layout)) {
    columns.append(columns.empty() ? "" : ", ").append(c);
    values.append(values.empty() ? "?" : ", ?");
  }
  return "INSERT INTO " + table(layout) + " (" + columns + ") VALUES (" + values + ")";
}

std::string update_sql(const Layout& layout) {
  std::string sets;
  int p = 0;
  for (const std::string& c : written_columns(layout)) {
    sets.append(sets.empty() ? "" : ", ").append(c).append(" = ?").append(std::to_string(++p));
  }
  return "UPDATE " + table(layout) + " SET " + sets + " WHERE \"RECNO\" = ?" + std::to_string(p + 1);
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
         literal(describe(layout)) + "), ('records', 0), ('keys', 'sound');\n";
  // The count lives beside the records so that RECORDS costs one lookup and stays
  // right whoever writes the table.
  sql += "CREATE TRIGGER " + quoted(std::string(layout.prefix) + "_added") + " AFTER INSERT ON " + t +
         " BEGIN UPDATE kelvanor SET value = value + 1 WHERE name = 'records'; END;\n";
  sql += "CREATE TRIGGER " + quoted(std::string(layout.prefix) + "_removed") + " AFTER DELETE ON " + t +
         " BEGIN UPDATE kelvanor SET value = value - 1 WHERE name = 'records'; END;\n";
  for (const KeySpec& k : layout.keys) sql += create_index_sql(layout, k) + ";\n";
  return sql;
}

int check(sqlite3* db, const Layout& layout) {
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA application_id");
  if (rc != SQLITE_OK) return sqlite_error(rc);
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) return sqlite_error(rc) == kOk ? kInvalidDataFile : sqlite_error(rc);
  if (sqlite3_column_int(stmt, 0) != kApplicationId) return kInvalidDataFile;

  std::map<std::string, std::string> meta;
  if (stmt.prepare(db, "SELECT name, value FROM kelvanor") != SQLITE_OK) return kInvalidDataFile;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    meta[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
  }
  if (rc != SQLITE_DONE) return sqlite_error(rc);
  if (meta["schema"] != std::to_string(kVersion)) return kInvalidDataFile;
  if (meta["layout"] != describe(layout)) return kInvalidRecordDeclaration;
  if (meta["keys"] != "sound") return kKeysMustBeRebuilt;
  return check_indexes(db, layout);
}

int check_indexes(sqlite3* db, const Layout& layout) {
  // An index is sound when it is there exactly as CREATE or BUILD made it.
  Statement stmt;
  int rc;
  std::map<std::string, std::string> indexes;
  if (stmt.prepare(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL") !=
      SQLITE_OK) {
    return kInvalidDataFile;
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    indexes[quoted(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))] =
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
  }
  if (rc != SQLITE_DONE) return sqlite_error(rc);
  for (const KeySpec& k : layout.keys) {
    auto it = indexes.find(index_name(layout, k));
    if (it == indexes.end() || it->second != create_index_sql(layout, k)) return kKeysMustBeRebuilt;
  }
  return kOk;
}

}  // namespace kel::records::schema

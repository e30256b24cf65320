#include "services/records/sql_text.h"

namespace kel::records::sql {
namespace {

const char* type_name(FieldType t) {
  switch (t) {
    case FieldType::String: return "STRING";
    case FieldType::Short: return "SHORT";
    case FieldType::Long: return "LONG";
  }
  return "?";
}

// Parameters first .. first + count - 1, comma-separated.
std::string parameters(Placeholder p, int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out.append(i > first ? ", " : "").append(p(i));
  return out;
}

// `text` between two `quote`s, a quote inside doubled.
std::string enclosed(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

}  // namespace

std::string quoted(std::string_view name) { return enclosed(name, '"'); }
std::string literal(std::string_view text) { return enclosed(text, '\''); }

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

std::string key_columns(const Layout& layout) {
  std::string keys;
  for (const KeySpec& k : layout.keys) keys.append(keys.empty() ? "" : ", ").append(quoted(k.name));
  return keys;
}

std::string order_column(const Layout& layout, KeyId order) {
  return order == kRecordOrder ? "\"RECNO\"" : quoted(layout.keys[order].name);
}

std::string numbered_question(int n) { return "?" + std::to_string(n); }
std::string numbered_dollar(int n) { return "$" + std::to_string(n); }

TableSql::TableSql(const Layout& layout, std::string table, Placeholder placeholder)
    : layout_(layout), table_(std::move(table)), placeholder_(placeholder) {}

std::string TableSql::written_columns() const {
  std::string columns;
  for (const FieldSpec& f : layout_.fields) columns.append(columns.empty() ? "" : ", ").append(quoted(f.name));
  for (const KeySpec& k : layout_.keys) columns.append(columns.empty() ? "" : ", ").append(quoted(k.name));
  return columns;
}

std::string TableSql::select(const std::string& second) const {
  std::string s = "SELECT \"RECNO\", " + second;
  for (const FieldSpec& f : layout_.fields) s.append(", ").append(quoted(f.name));
  return s + " FROM " + table_;
}

std::string TableSql::by_number() const { return select("NULL") + " WHERE \"RECNO\" = " + parameter(1); }

std::string TableSql::by_key(KeyId key) const {
  return select("NULL") + " WHERE " + order_column(layout_, key) + " = " + parameter(1) +
         " ORDER BY \"RECNO\" LIMIT 1";
}

std::string TableSql::duplicate(KeyId key) const {
  return "SELECT 1 FROM " + table_ + " WHERE " + order_column(layout_, key) + " = " + parameter(1) +
         " AND \"RECNO\" <> " + parameter(2) + " LIMIT 1";
}

std::string TableSql::insert() const {
  const int written = int(layout_.fields.size() + layout_.keys.size());
  return "INSERT INTO " + table_ + " (" + written_columns() + ") VALUES (" + parameters(placeholder_, 1, written) +
         ")";
}

std::string TableSql::update() const {
  std::string sets;
  int p = 0;
  for (const FieldSpec& f : layout_.fields) {
    if (p++) sets += ", ";
    sets += quoted(f.name) + " = " + parameter(p);
  }
  for (const KeySpec& k : layout_.keys) {
    if (p++) sets += ", ";
    sets += quoted(k.name) + " = " + parameter(p);
  }
  return "UPDATE " + table_ + " SET " + sets + " WHERE \"RECNO\" = " + parameter(p + 1) + " AND " + unchanged(p + 2);
}

std::string TableSql::erase() const {
  return "DELETE FROM " + table_ + " WHERE \"RECNO\" = " + parameter(1) + " AND " + unchanged(2);
}

std::string TableSql::index_name(const KeySpec& key) const {
  return std::string(layout_.prefix) + "_" + std::string(key.name);
}

std::string TableSql::create_index(const KeySpec& key) const {
  // An index orders equal values by record number; a key has none to order.
  return std::string(key.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoted(index_name(key)) + " ON " +
         table_ + " (" + quoted(key.name) + (key.unique ? ")" : ", \"RECNO\")");
}

std::string TableSql::unchanged(int first) const {
  std::string sql;
  for (const FieldSpec& f : layout_.fields) sql += (sql.empty() ? "" : " AND ") + quoted(f.name) + " = " + parameter(first++);
  return sql;
}

}  // namespace kel::records::sql

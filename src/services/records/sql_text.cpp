/*
 * Builds the stores' SQL by joining strings; nothing is run here. Record values and search keys
 * become numbered parameters, while column names go in through quoted() and the layout's prefix
 * through literal(). The order of the written columns, fields first and then keys, ties the
 * methods together: insert() and update() number their parameters by it, so code that binds values
 * must follow it. unchanged() adds the fields as last read to update() and erase(), and
 * history_into() opens both history statements.
 */
#include "services/records/sql_text.h"

namespace kel::records::sql {
namespace {

// These words go into describe(), whose text is stored and compared at OPEN, so a changed word no
// longer matches what existing files hold.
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
  // With first 5, count 3 and ?n this gives "?5, ?6, ?7"; a count of 0 gives an empty string.
  for (int i = first; i < first + count; ++i) out.append(i > first ? ", " : "").append(p(i));
  return out;
}

// `text` between two `quote`s, a quote inside doubled.
std::string enclosed(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    // Without the doubling a quote in the text would end it early: a"b becomes "a""b" as a name.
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
    // Offset and length are part of the text, so moving or widening a field changes the
    // description even when its name and type stay.
    d += std::string(f.name) + " " + type_name(f.type) + " " + std::to_string(f.offset) + " " +
         std::to_string(f.length) + "\n";
  }
  for (const KeySpec& k : layout.keys) {
    d.append(k.name).append(k.unique ? " KEY" : " INDEX");
    // Components are positions in layout.fields; writing the names keeps the line readable on its
    // own.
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
  // kRecordOrder is no position in layout.keys, so it must be tested before indexing.
  return order == kRecordOrder ? "\"RECNO\"" : quoted(layout.keys[order].name);
}

// Both arguments are spliced in as given, so they must already be valid SQL. An existing table is
// left as it is, whatever its columns. BEFORE may be NULL because an added record has no earlier
// fields.
std::string create_history(const std::string& table, const std::string& entry_type) {
  // A compact row: the time as microseconds, the fields as one list each.
  return "CREATE TABLE IF NOT EXISTS " + table + " (\"ENTRY\" " + entry_type +
         ", \"CHANGE\" BIGINT NOT NULL, \"AT\" BIGINT NOT NULL, \"OS_USER\" TEXT NOT NULL, \"DB_USER\" TEXT NOT NULL, "
         "\"COMMAND\" TEXT NOT NULL, \"FILE\" TEXT NOT NULL, \"RECNO\" BIGINT NOT NULL, \"KEY\" TEXT NOT NULL, "
         "\"KIND\" TEXT NOT NULL, \"BEFORE\" TEXT, \"AFTER\" TEXT)";
}

std::string numbered_question(int n) { return "?" + std::to_string(n); }
std::string numbered_dollar(int n) { return "$" + std::to_string(n); }

// The layout is held by reference and must outlive this object; the strings are moved in.
TableSql::TableSql(const Layout& layout, std::string table, Placeholder placeholder, std::string history,
                   std::string session_user)
    : layout_(layout),
      table_(std::move(table)),
      placeholder_(placeholder),
      history_(std::move(history)),
      session_user_(std::move(session_user)) {}

std::string TableSql::written_columns() const {
  std::string columns;
  for (const FieldSpec& f : layout_.fields) columns.append(columns.empty() ? "" : ", ").append(quoted(f.name));
  for (const KeySpec& k : layout_.keys) columns.append(columns.empty() ? "" : ", ").append(quoted(k.name));
  return columns;
}

std::string TableSql::select(const std::string& second) const {
  // RECNO is column 0, `second` column 1 and the fields start at column 2, which is where
  // SqliteEntries::read starts reading them. Passing NULL as `second` keeps those positions when
  // no key value is wanted.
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
  // Excluding parameter 2 lets a record keep its own key value without counting as its own
  // duplicate.
  return "SELECT 1 FROM " + table_ + " WHERE " + order_column(layout_, key) + " = " + parameter(1) +
         " AND \"RECNO\" <> " + parameter(2) + " LIMIT 1";
}

std::string TableSql::insert() const {
  // The count must equal the number of names in written_columns(). RECNO is not among them, so the
  // table supplies the number.
  const int written = int(layout_.fields.size() + layout_.keys.size());
  return "INSERT INTO " + table_ + " (" + written_columns() + ") VALUES (" + parameters(placeholder_, 1, written) +
         ")";
}

std::string TableSql::update() const {
  std::string sets;
  int p = 0;
  for (const FieldSpec& f : layout_.fields) {
    // p is tested before it grows, so the first column gets no comma, and then it is that column's
    // parameter number. With 3 fields and 1 key the SET list uses 1 to 4, the record number is 5
    // and the fields as read are 6 to 8.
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

std::string TableSql::history_into() const {
  // DB_USER stands after COMMAND here, unlike in the table, so that the first four values are
  // consecutive parameters and the session user's SQL can follow them.
  return "INSERT INTO " + history_ +
         " (\"CHANGE\", \"AT\", \"OS_USER\", \"COMMAND\", \"DB_USER\", \"FILE\", \"RECNO\", \"KEY\", \"KIND\", "
         "\"BEFORE\", \"AFTER\") SELECT ";
}

std::string TableSql::add_history(int first, const std::string& number, const std::string& from) const {
  // Offsets count from `first`: with first 10, parameters 10 to 13 are the leading four and p(4)
  // to p(7) are 14 to 17. `number` is not counted among them.
  const auto p = [&](int i) { return parameter(first + i); };
  return history_into() + parameters(placeholder_, first, 4) + ", " + session_user_ + ", " +
         literal(layout_.prefix) + ", " + number + ", " + p(4) + ", " + p(5) + ", " + p(6) + ", " + p(7) + from;
}

std::string TableSql::add_history_of_added() const {
  // The key and the field list as history.h makes them, from the stored columns.
  auto text = [&](const FieldSpec& f) {
    // Numbers are cast so that || joins text with text on either store.
    return f.type == FieldType::String ? quoted(f.name) : "CAST(" + quoted(f.name) + " AS TEXT)";
  };
  std::string key, fields;
  // The key text comes from the layout's first key, so the layout must have one. Components A and
  // B, both strings, give "A" || '/' || "B".
  for (int c : layout_.keys.front().components) {
    key += (key.empty() ? "" : " || '/' || ") + text(layout_.fields[size_t(c)]);
  }
  // Parameter 6 is repeated between the fields but bound once, which works because parameters are
  // numbered.
  for (const FieldSpec& f : layout_.fields) fields += (fields.empty() ? "" : " || " + parameter(6) + " || ") + text(f);
  return history_into() + parameters(placeholder_, 1, 4) + ", " + session_user_ + ", " + literal(layout_.prefix) +
         ", \"RECNO\", " + key + ", 'ADD', NULL, " + fields + " FROM " + table_ + " WHERE \"RECNO\" > " +
         parameter(5) + " ORDER BY \"RECNO\"";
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
  // = is not true for NULL, so a column holding NULL would match no row.
  for (const FieldSpec& f : layout_.fields) sql += (sql.empty() ? "" : " AND ") + quoted(f.name) + " = " + parameter(first++);
  return sql;
}

}  // namespace kel::records::sql

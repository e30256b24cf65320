// The SQL text of a file's table that both stores run: the same statements on a
// SQLite file and on a PostgreSQL table, but for the table's name and the way a
// parameter is written (?1 or $1). The columns are the record number "RECNO", one
// column per field and one per key holding its exact key value; the written columns
// are the fields, then the keys.
#pragma once

#include <string>
#include <string_view>

#include "services/records/layout.h"

namespace kel::records::sql {

// The stored form: the mark of the program's own files and the version of their
// tables, both kept beside the records.
constexpr int kApplicationId = 0x4B454C56;  // "KELV"
constexpr int kVersion = 1;

std::string quoted(std::string_view name);  // a name: "NAME"
std::string literal(std::string_view text);  // a string: 'text'
// The layout as it is stored beside the records and compared at OPEN.
std::string describe(const Layout& layout);
// Every key column, in the layout's order, comma-separated: the `second` of a
// select() that reads all stored key values.
std::string key_columns(const Layout& layout);
// The key column of `order` as it is named in SQL; the record number in record order.
std::string order_column(const Layout& layout, KeyId order);

// The history table beside the records (history.h): created when missing, by the
// statement create_history gives with the store's name of the table and the type of
// its entry number (an auto-numbered integer key).
constexpr const char* kHistoryTable = "kelvanor_history";
std::string create_history(const std::string& table, const std::string& entry_type);

// How a store writes parameter n.
using Placeholder = std::string (*)(int n);
std::string numbered_question(int n);  // ?n
std::string numbered_dollar(int n);    // $n

class TableSql {
 public:
  // `table` is the table's name as SQL writes it (quoted, with its schema if any).
  // `history` is the history table as SQL writes it; `session_user` the SQL the
  // store gives for its user (the server's session user, '' on a file).
  TableSql(const Layout& layout, std::string table, Placeholder placeholder, std::string history = "",
           std::string session_user = "''");

  const std::string& table() const { return table_; }
  std::string parameter(int n) const { return placeholder_(n); }
  // The written columns, comma-separated.
  std::string written_columns() const;
  // SELECT of the record number, `second` (a key column or NULL) and the fields, in
  // that column order; a WHERE or ORDER BY may follow.
  std::string select(const std::string& second) const;
  // The record whose number is parameter 1.
  std::string by_number() const;
  // The first record by number whose key value of `key` is parameter 1.
  std::string by_key(KeyId key) const;
  // A record other than number parameter 2 whose value of `key` is parameter 1.
  std::string duplicate(KeyId key) const;
  // Parameters: the fields, then the keys.
  std::string insert() const;
  // PUT and DELETE touch a stored record only while every field still holds the
  // value it had when this program read it: a record another user changed or
  // deleted meanwhile then matches no row, and the write is refused with 43 instead
  // of overwriting their work.
  // Parameters: the new fields, the new keys, the record number, the fields as read.
  std::string update() const;
  // Parameters: the record number, the fields as read.
  std::string erase() const;
  // The history entry of one change, as INSERT ... SELECT with the record number
  // `number` (SQL: a parameter, or a column of `from`) and the text `from` after
  // the values ("" or a FROM clause). Parameters from `first`: the change number,
  // the time, the user, the command, the key, the kind, the fields before, after.
  std::string add_history(int first, const std::string& number, const std::string& from) const;
  static constexpr int kHistoryParameters = 8;
  // The entries of every record whose number is above parameter 5 as ADDs: after a
  // load, the records it added. Parameters: the change number, the time, the user,
  // the command, the number, the separator of the field list.
  std::string add_history_of_added() const;
  // The index of a key: named PREFIX_KEY, an index ordering equal values by number.
  std::string index_name(const KeySpec& key) const;  // unquoted
  std::string create_index(const KeySpec& key) const;

 private:
  // "F1" = p(first) AND "F2" = p(first + 1) ... over the fields.
  std::string unchanged(int first) const;

  // The columns of an entry, comma-separated, and the SQL of its fixed values.
  std::string history_into() const;

  const Layout& layout_;
  std::string table_;
  Placeholder placeholder_;
  std::string history_, session_user_;
};

}  // namespace kel::records::sql

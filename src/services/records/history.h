// The change history: every ADD, PUT and DELETE this program makes is written, in
// the same transaction as the change, as one entry of the history table kept
// beside the records (inside each SQLite file; in the schema on a server). An
// entry holds when (UTC), who (the operating-system user, and on a server its
// session user), what ran (the subcommand or "screens"), the file, the record's
// number and key, the kind of change, and the record's fields before and after.
//
// The fields of an entry are a compact list: each field as its column stores it
// (a string without trailing blanks in UTF-8, a number in decimal), in layout
// order, separated by kSeparator, which no stored text of this program holds
// (every byte of a record maps to a printable character).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/records/layout.h"

namespace kel::records::history {

constexpr char kSeparator = '\x1f';

// Who writes and what runs, set once at the start of the process: the subcommand's
// name, or "screens". Until it is set, "kelvanor".
void set_command(std::string name);
const std::string& command();
// The operating-system user the process runs as.
const std::string& os_user();

// While a scope lives, every entry this process writes shares one change number: a
// rename of a package with its installations is one change. Scopes nest; the
// outermost decides. Outside any scope each write is a change of its own.
class ChangeScope {
 public:
  ChangeScope();
  ~ChangeScope();
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
};
// The change number of the next entry: the open scope's, or a new one.
int64_t change_number();

// Microseconds since 1970 UTC, as entries store their time.
int64_t now();

enum class Kind { Add, Put, Delete };
std::string_view kind_name(Kind kind);  // "ADD", "PUT", "DELETE"

// The compact list of the fields of `image`.
std::string field_list(const Layout& layout, const char* image);
// The record's key as an entry names it: the stored text of the components of the
// layout's first key, joined by '/'.
std::string key_text(const Layout& layout, const char* image);
// A field list split into its fields (empty for none).
std::vector<std::string> split(const std::optional<std::string>& list);

// The values of one entry, as a writer binds them.
struct Entry {
  int64_t change = 0;
  int64_t at = 0;
  int64_t number = 0;  // the record's
  std::string key;
  Kind kind = Kind::Add;
  std::optional<std::string> before, after;
};
// The entry of a change to record `number`; `before` or `after` null when there is
// no such record (ADD, DELETE).
Entry entry(const Layout& layout, Kind kind, int64_t number, const char* before, const char* after);

}  // namespace kel::records::history

// Reading and pruning the change history (history.h) of the data files where
// database_setting() puts them: the history table inside each SQLite file of the
// current directory, or the schema's on the server. Reading writes nothing: a file
// made before the history (without its table) has no entries. Each returns 0 or the
// error code and sets the error state to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/records/layout.h"

namespace kel::records {

struct HistoryRow {
  int64_t entry = 0;  // its number within its table
  int64_t change = 0;
  int64_t at = 0;  // microseconds since 1970 UTC
  std::string os_user, db_user, command, file, key, kind;
  int64_t number = 0;  // the record's
  std::optional<std::string> before, after;  // field lists; none for no record
};

// The entries of the files of `layouts` made at `since` or later, newest first.
int read_history(const std::vector<const Layout*>& layouts, int64_t since, std::vector<HistoryRow>& out);
// Removes every entry made before `before`: one transaction on the server, one per
// file on the SQLite files. `removed` gets the number removed.
int prune_history(const std::vector<const Layout*>& layouts, int64_t before, int64_t& removed);

}  // namespace kel::records

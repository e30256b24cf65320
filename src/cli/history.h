// The history subcommand: the change history of the data files (newest first, one
// line per change with its changed fields as "FIELD: old -> new", or CSV), and its
// pruning, the only way an entry ever leaves it. Reading writes nothing.
#pragma once

#include <string>

namespace kel::cli {

struct HistoryRequest {
  std::string table, key, since, user;  // empty: any
  bool csv = false;
  std::string prune_before;  // a date: remove the entries before it instead
};

// Works in the current directory (or on the server). Returns the exit status.
int show_history(const HistoryRequest& request);

}  // namespace kel::cli

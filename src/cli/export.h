// kelvanor export FILE.csv --table NAME: one file's records in key order as CSV.
#pragma once

#include <string>

#include "cli/tables.h"

namespace kel::cli {

// Writes `table` to `path` (the data files are open). Returns the exit status and
// tells what went wrong on standard error.
int export_table(const Table& table, const std::string& path);

}  // namespace kel::cli

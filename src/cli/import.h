// kelvanor import FILE.csv --table NAME [--dry-run]: rows of a CSV file added to one
// data file. Every row is checked by the forms' own rules (domain/field_rules.h) and
// against the files: a key already used in the file or on file, a category,
// publisher, package or system/user that does not exist. Every refused row is told
// with its line number, field and reason; if any is refused nothing is written,
// else all rows are added in one transaction. Columns are matched by the header's
// names, in any order; a column the header leaves out is blank (or 0).
#pragma once

#include <string>

#include "cli/tables.h"

namespace kel::cli {

// Imports `path` into `table` (the data files are open); with `dry_run` checks only.
// Returns the exit status.
int import_table(const Table& table, const std::string& path, bool dry_run);

}  // namespace kel::cli

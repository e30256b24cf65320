// kelvanor import FILE.csv --table NAME [--dry-run] [--update]: rows of a CSV file
// added to one data file. Every row is checked by the forms' own rules
// (domain/field_rules.h) and against the files: a key used twice in the file or
// already on file (unless --update, where that row replaces the record), a
// category, publisher, package or system/user that does not exist (a code left
// blank names none). Every refused row is told with its line number, column and
// reason; if any is refused nothing is written, else all rows are written in one
// transaction. Columns are matched by the header's names, in any order; a column
// the header leaves out is blank (or 0).
#pragma once

#include <string>

#include "cli/tables.h"

namespace kel::cli {

struct ImportMode {
  bool dry_run = false;  // check every row and write nothing
  // A row whose key is on file replaces that record (checked as a new one is);
  // without it such a row is refused.
  bool update = false;
};

// Imports `path` ("-": standard input) into `table` (the data files are open).
// Returns the exit status.
int import_table(const Table& table, const std::string& path, ImportMode mode);

}  // namespace kel::cli

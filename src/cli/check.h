// kelvanor check: is the inventory whole, and is any licence over-used?
//
// Wholeness: SQLite's integrity check of each data file, every stored key value
// against the record it belongs to, installations whose package or system/user is
// not on file, packages whose category or publisher is not on file.
// Licence use: for each package its licence type, the users it covers and the
// systems/users it is installed on, and whether that is more than the licence allows
// (domain/licences.h).
#pragma once

namespace kel::cli {

// Checks the open data files and prints the findings on standard output (the
// licence table as CSV with `csv`, the other findings then on standard error).
// Returns kProblems when anything was found.
int check_inventory(bool csv);

}  // namespace kel::cli

// kelvanor migrate --to CONNECTION: the five data files of the directory copied into
// the tables of a PostgreSQL schema, all in one transaction, so that the server
// holds the whole inventory or nothing of it. A schema that already holds records
// is refused: migrating never merges two inventories.
#pragma once

#include <string>

namespace kel::cli {

// Copies the open data files (the SQLite files) to the schema `schema` of the
// server `connection`, making its tables when they are missing. Returns the exit
// status; the reason for a failure goes to standard error.
int migrate_to(const std::string& connection, const std::string& schema);

}  // namespace kel::cli

// Where the data files live: the SQLite files of the current directory (no
// connection), or the tables of one schema on a PostgreSQL server. Read from
// KELVANOR_DATABASE (a libpq connection string or URI) and KELVANOR_SCHEMA
// ("kelvanor" when unset) the first time it is asked for; use_database() replaces
// it (the --database option). A file takes the setting when it is opened.
#pragma once

#include <string>

namespace kel::records {

struct DatabaseSetting {
  std::string connection;  // empty: the SQLite files
  std::string schema = "kelvanor";
};

const DatabaseSetting& database_setting();
void use_database(const std::string& connection, const std::string& schema = "");

// With the data on a server: the first line of its last error message (why it
// cannot be reached, what it refused), for a message in words; else empty.
std::string server_message();
// The last file error in words: its text, and with the data on a server the
// server's own words after it ("PATH NOT FOUND (connection to server ... failed:
// FATAL: database "x" does not exist)").
std::string error_in_words();

// Whether a connection string or URI names a password (and so should not be given
// where others can read it).
bool connection_holds_password(const std::string& connection);

}  // namespace kel::records

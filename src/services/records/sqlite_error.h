// Translation of SQLite result codes into the error codes of the file services,
// in one place.
#pragma once

namespace kel::records {

// The error code for a SQLite result code; 0 for SQLITE_OK, SQLITE_ROW and SQLITE_DONE.
int sqlite_error(int rc);

}  // namespace kel::records

#include "services/records/sqlite_error.h"

#include <sqlite3.h>

#include "services/records/error_state.h"

namespace kel::records {

int sqlite_error(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kOk;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kFileLocked;
    case SQLITE_CONSTRAINT:
      return kDuplicateKey;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:   // a statement that no longer fits the file's tables
    case SQLITE_MISUSE:  // one that could not be made on them, stepped (Statement::defer)
      return kInvalidDataFile;
    case SQLITE_READONLY:
      return kReadOnly;
    case SQLITE_NOMEM:
      return 8;  // INSUFFICIENT MEMORY
    case SQLITE_FULL:
      return kDiskFull;
    default:  // SQLITE_IOERR, SQLITE_PERM, SQLITE_AUTH ...
      return kAccessDenied;
  }
}

}  // namespace kel::records

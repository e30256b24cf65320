// Whether a SQLite file holds writes that only a recovery can make whole: a hot
// rollback journal (a writer died mid-transaction, the file must be rolled back)
// or a -wal with frames that no running program holds (a writer died before its
// log was copied into the file). Told from the files and their locks alone,
// without SQLite, which would recover the file as soon as it read it.
#pragma once

#include <string>

namespace kel::records {

bool needs_recovery(const std::string& path);

}  // namespace kel::records

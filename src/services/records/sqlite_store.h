// The record store of a SQLite file (schema.h): the file's reads share one read
// snapshot (read_snapshot.h), every write is one transaction of its own unless
// begin_writes() opened one, and a write that meets another program's lock waits a
// short while before it gives 32.
#pragma once

#include <memory>
#include <string>

#include "services/records/record_store.h"

namespace kel::records {

std::unique_ptr<RecordStore> make_sqlite_store(const Layout& layout, const std::string& path);

// The file at `path` and the logs SQLite keeps beside it.
int remove_sqlite_file(const std::string& path);

}  // namespace kel::records

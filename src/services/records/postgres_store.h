// The record store of a file's table on a PostgreSQL server: each file a table of
// one schema (pg_schema.h), every file of the program on one shared connection
// (pg_session.h), so that writes to several files inside begin_writes() are one
// transaction. The contract is IndexedFile's; what differs is said here:
// - A write outside begin_writes() is one transaction of its own, durable when it
//   returns as the server's commit is.
// - Reads see other users' committed writes at once for single records and within
//   PgEntries::kBatchAge for sequential reads.
// - A lost connection gives 3 ("PATH NOT FOUND") for the operation under way;
//   the next operation connects anew.
#pragma once

#include <memory>

#include "services/records/database_setting.h"
#include "services/records/record_store.h"

namespace kel::records {

std::unique_ptr<RecordStore> make_postgres_store(const Layout& layout, const DatabaseSetting& setting);

}  // namespace kel::records

/*
 * Keeps a read transaction open across reads and replaces it by age. prepare() comes first, then
 * enter() before reads and leave() before a write; release() ends the transaction and drops the
 * statements. The cached data version belongs to one snapshot, so a new one resets it.
 */
#include "services/records/read_snapshot.h"

#include <utility>

namespace kel::records {

int ReadSnapshot::prepare(sqlite3* db) {
  int rc = begin_.prepare(db, "BEGIN");
  if (rc == SQLITE_OK) rc = commit_.prepare(db, "COMMIT");
  if (rc == SQLITE_OK) rc = data_version_.prepare(db, "PRAGMA data_version");
  return rc;
}

void ReadSnapshot::release() {
  leave();
  first_entry_ = nullptr;
  begin_ = {};
  commit_ = {};
  data_version_ = {};
}

void ReadSnapshot::enter() {
  if (within_writes_) return;
  auto now = Clock::now();
  if (open_ && now - since_ < kMaxAge) return;
  // The callback is emptied before it runs, so it is called once even if it leads back into
  // enter().
  if (first_entry_) std::exchange(first_entry_, nullptr)();
  leave();
  ResetOnExit reset{begin_};
  open_ = sqlite3_step(begin_) == SQLITE_DONE;
  since_ = now;
  ++id_;
  version_ = -1;
}

void ReadSnapshot::leave() {
  // Inside a spanning write transaction a COMMIT here would end that transaction early.
  if (!open_ || within_writes_) return;
  ResetOnExit reset{commit_};
  sqlite3_step(commit_);
  open_ = false;
}

int64_t ReadSnapshot::data_version() {
  // Outside a snapshot every statement reads the latest commit: so must this.
  if (version_ < 0 || !open_) {
    ResetOnExit reset{data_version_};
    if (sqlite3_step(data_version_) == SQLITE_ROW) version_ = sqlite3_column_int64(data_version_, 0);
  }
  return version_;
}

}  // namespace kel::records

#include "services/records/sqlite_entries.h"

#include "services/records/error_state.h"
#include "services/records/order_queries.h"
#include "services/records/schema.h"
#include "services/records/sqlite_codec.h"
#include "services/records/sqlite_error.h"

namespace kel::records {

void SqliteEntries::prepare(sqlite3* db) {
  auto prep = [&](Statement& s, const std::string& sql) { s.defer(db, sql); };
  prep(records_, schema::kRecordCount);
  const sql::TableSql table = schema::table_sql(layout_);
  orders_.resize(layout_.keys.size() + 1);
  for (KeyId order = kRecordOrder; order < KeyId(layout_.keys.size()); ++order) {
    OrderQueries q = order_queries(layout_, order, table);
    OrderReads& o = orders_[order + 1];
    prep(o.forward_all, q.forward_all);
    prep(o.forward_from, q.forward_from);
    prep(o.backward_all, q.backward_all);
    prep(o.backward_from, q.backward_from);
    prep(o.forward_past_value, q.forward_past_value);
    prep(o.backward_past_value, q.backward_past_value);
  }
}

bool SqliteEntries::worth_reading_ahead() {
  ResetOnExit reset{records_};
  return sqlite3_step(records_) == SQLITE_ROW && sqlite3_column_int64(records_, 0) >= ReadAhead::kWorthwhile;
}

int SqliteEntries::read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
                        size_t& count) {
  // Inside a write transaction the reads see its writes, which no other connection
  // can: such a walk is never read ahead.
  const bool walk = forward && from.kind == EntryBound::Entry && !reads_.within_writes();
  const bool long_walk = walk && limit >= ReadAhead::kLongWalk;
  // What was read ahead serves only while no other program's write has shown in
  // the reads since it began; this program's own writes drop it (forget).
  if (long_walk && reads_.data_version() == ahead_version_ && ahead_.take(order, from, rows, count)) return kOk;
  OrderReads& o = orders_[order + 1];
  sqlite3_stmt* stmt = from.kind != EntryBound::Entry ? (forward ? o.forward_all : o.backward_all)
                       : from.read && o.forward_past_value ? (forward ? o.forward_past_value : o.backward_past_value)
                                                           : (forward ? o.forward_from : o.backward_from);
  ResetOnExit reset{stmt};
  if (from.kind == EntryBound::Entry) {
    sqlite3_bind_blob(stmt, 1, from.key.data(), int(from.key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, from.number);
  }
  sqlite3_bind_int(stmt, 3, limit);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (count == rows.size()) rows.emplace_back();
    EntryRow& row = rows[count++];
    row.number = sqlite3_column_int64(stmt, 0);
    if (order != kRecordOrder) assign_column(row.key, stmt, 1);
    row.image.resize(layout_.record_length);
    read_record(stmt, 2, layout_, row.image.data());
  }
  if (rc != SQLITE_DONE) return sqlite_error(rc);
  // After the full batch whose successor is long, the threads start, so that they
  // have their connections open and that batch read by the time it is asked for.
  if (walk && limit * kBatchGrowth >= ReadAhead::kLongWalk && count == size_t(limit) && worth_reading_ahead()) {
    ahead_version_ = reads_.data_version();
    ahead_.start(order, rows[count - 1]);
  }
  return kOk;
}

}  // namespace kel::records

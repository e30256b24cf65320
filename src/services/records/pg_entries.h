// The batches of sequential reads from a PostgreSQL table: one round trip per
// batch (a browse-table move costs at most one). The server cannot tell cheaply whether anybody wrote since, so a batch
// serves for kBatchAge after it was read (and until this program writes the
// file); a browse-table move after a pause costs one round trip, a scan one per
// batch, and another user's writes are seen within kBatchAge.
#pragma once

#include <chrono>
#include <vector>

#include "services/records/entry_source.h"
#include "services/records/indexed_file.h"
#include "services/records/order_queries.h"
#include "services/records/pg_session.h"

namespace kel::records {

class PgEntries final : public EntrySource {
 public:
  static constexpr std::chrono::milliseconds kBatchAge = kOtherWritesSeenWithin;

  PgEntries(const Layout& layout, PgSession& session, const std::string& schema);

  // A page of a browse table (13 rows) and the record beyond it, in one round trip.
  int first_batch() const override { return 16; }
  bool serves_reads_by_number() const override { return true; }
  void enter() override {}
  int read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
           size_t& count) override;
  ReadMark mark() override;
  bool current(const ReadMark& mark) override;

 private:
  const Layout& layout_;
  PgSession& session_;
  std::string name_;                 // of the statements, by schema and file
  std::vector<OrderQueries> orders_;  // [0] record order, [k + 1] key k
};

}  // namespace kel::records

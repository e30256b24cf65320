// The batches of sequential reads from a PostgreSQL table: one round trip per
// batch (a browse-table move costs at most one). The server cannot tell cheaply whether anybody wrote since, so a batch
// serves for kBatchAge after it was read (and until this program writes the
// file); a browse-table move after a pause costs one round trip, a scan one per
// batch, and another user's writes are seen within kBatchAge.
//
// A long scan (full batches of one size, each taking up where the last one ended)
// is read in chunks that the batches are served from, each chunk asked for as soon
// as the one before it comes: the server reads it while the program works on the
// last one, and plans once per chunk rather than per batch. Chunks grow from the
// size of a batch up to kChunk entries, but one asked for ahead is no larger than
// what the connection holds unread (pg_entries.cpp), so that the server always
// finishes its statement: a scan the program leaves off keeps nothing running
// there, no lock on the table. A chunk serves while it is younger than
// kBatchAge / 2 and this program has written nothing since it was asked for, so
// that every batch served from it still serves a while.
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
  static constexpr int kChunk = 8192;

  PgEntries(const Layout& layout, PgSession& session, const std::string& schema);
  ~PgEntries() override;
  PgEntries(const PgEntries&) = delete;
  PgEntries& operator=(const PgEntries&) = delete;

  // A page of a browse table (13 rows) and the record beyond it, in one round trip.
  int first_batch() const override { return 16; }
  bool serves_reads_by_number() const override { return true; }
  void enter() override {}
  void forget() override { end_scan(); }
  int read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
           size_t& count) override;
  ReadMark mark() override;
  bool current(const ReadMark& mark) override;

 private:
  // What one query asks for.
  struct Request {
    KeyId order = kRecordOrder;
    bool forward = true;
    EntryBound from;
    int limit = 0;
    bool operator==(const Request& o) const;
  };
  // Entries of a scan read ahead of the batches.
  struct Chunk {
    PgResult rows;
    int next = 0;       // the first row not yet served
    bool last = false;  // the order holds nothing beyond its rows
    uint64_t read_ns = 0, generation = 0, changes = 0;  // when it was asked for
  };

  // The statement of a query (its name in `name`), its parameters, and running it.
  const std::string& sql_of(const Request& q, std::string& name) const;
  PgParams params_of(const Request& q) const;
  int run(const Request& q, PgResult& r);
  std::string chunk_sql(const Request& q, std::string& name) const;
  int run_chunk(const Request& q, PgResult& r);
  // The batch of a scan from chunks: the next chunk taken or read when one runs out.
  int serve(const Request& q, std::vector<EntryRow>& rows, size_t& count);
  int next_chunk(const Request& q);
  void send_next_chunk(const Request& q);
  static Request following(const PGresult* r, KeyId order, bool forward);
  bool chunk_serves() const;
  bool ahead_serves() const;
  void end_scan();
  // Row `i` of `r` into `row`.
  void decode(const PGresult* r, int i, KeyId order, EntryRow& row) const;

  const Layout& layout_;
  PgSession& session_;
  std::string name_;                 // of the statements, by schema and file
  std::vector<OrderQueries> orders_;  // [0] record order, [k + 1] key k
  Request last_;                      // the batch read last
  bool last_full_ = false;            // it held as many entries as it asked for, the last one last_end_
  EntryBound last_end_;
  bool scanning_ = false;             // the last batch was served from chunks
  Chunk chunk_;
  PgAhead ahead_;                     // the chunk after chunk_, asked for
  Request ahead_request_;
  uint64_t ahead_sent_ns_ = 0;
};

}  // namespace kel::records

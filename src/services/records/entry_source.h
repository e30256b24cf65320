// Where a SequentialReader's batches of entries come from: one query per batch, on
// the store's own connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/records/layout.h"

namespace kel::records {

// An end of an order, or an entry (key value, record number) of it.
struct EntryBound {
  enum Kind { Low, Entry, High } kind = Low;
  std::string key;
  int64_t number = 0;
  bool read = false;  // an entry NEXT or PREVIOUS read, not a value SET gave
};

struct EntryRow {
  std::string key;  // empty in record order
  int64_t number;
  std::string image;
};

// What the reads saw when a batch was read, for telling whether it still serves.
struct ReadMark {
  uint64_t snapshot = 0;
  int64_t version = 0;
};

// How a SequentialReader's batches grow while a walk goes on in one direction
// (sequential_reader.h): from first_batch(), each kBatchGrowth times the one
// before, up to kLongestBatch.
inline constexpr int kBatchGrowth = 4;
inline constexpr int kLongestBatch = 1024;

class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // The size of the first batch after a SET: small where a query is cheap, a
  // browse table's page where each costs a round trip.
  virtual int first_batch() const { return 4; }
  // Whether a read by number looks among the entries read ahead first: where every
  // read costs a round trip, a table reads the record under its bar again right
  // after its page.
  virtual bool serves_reads_by_number() const { return false; }
  // Before a sequential read starts from a SET.
  virtual void enter() = 0;
  // Reads at most `limit` entries of `order` beyond `from` (an Entry, or the end
  // opposite the direction) into rows[0, count), reusing the rows' storage.
  // Returns 0 or the error code.
  virtual int read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
                   size_t& count) = 0;
  // After a write through this file: nothing read before it may serve.
  virtual void forget() {}
  virtual ReadMark mark() = 0;
  // Whether what was read under `mark` is what a read would give now.
  virtual bool current(const ReadMark& mark) = 0;
};

}  // namespace kel::records

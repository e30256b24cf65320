// Sequential access to one file: the order, the position in it and the entries read
// ahead (the contract is in indexed_file.h).
//
// The position is kept as two bounds, the entry NEXT must read past and the entry
// PREVIOUS must read before, never as a live cursor of the store: so a PUT that
// moves the record just read elsewhere in the order does not move the position.
// Entries are fetched ahead in batches that grow while a scan goes on (one NEXT
// after a SET costs little; a long scan costs one query per kLongestBatch entries,
// entry_source.h); a batch serves only while its source says nobody has written
// the file since it was read.
#pragma once

#include <string>
#include <vector>

#include "services/records/entry_source.h"
#include "services/records/layout.h"

namespace kel::records {

class SequentialReader {
 public:
  SequentialReader(const Layout& layout, EntrySource& source) : layout_(layout), source_(source) {}

  void release();

  // START in `order` (a key, or kRecordOrder).
  void start(KeyId order);
  // AT: NEXT reads the first entry after (value, after_number), PREVIOUS the last
  // before (value, before_number).
  void at(KeyId order, const std::string& value, int64_t after_number, int64_t before_number);
  // After a write through this file: what was read ahead may be stale.
  void forget_batch() {
    batch_.active = false;
    source_.forget();
  }

  // NEXT (forward) or PREVIOUS: copies the entry into `image` and gives its record
  // number; 33 when there is none (nothing changed).
  int step(bool forward, char* image, int64_t& number);
  // EOF (forward) or BOF: whether step would find nothing. `code` gets a read error.
  bool at_end(bool forward, int& code);
  // Record `number` from the entries read ahead, while they still serve: copied
  // into `image`, true. The position does not move.
  bool cached(int64_t number, char* image);
  // The image of the entry `k` (1 or more) beyond the one NEXT last read, when the
  // entries read ahead hold it; null otherwise. The position does not move.
  const char* ahead(size_t k) const {
    const size_t i = batch_.next + k - 1;
    return batch_.active && batch_.forward && i < batch_.count ? batch_.rows[i].image.data() : nullptr;
  }
  // SKIP: returns 0 or a read error.
  int skip(int64_t n);

 private:
  using Bound = EntryBound;
  using Row = EntryRow;
  struct Batch {
    bool active = false;
    bool forward = true;
    bool complete = false;  // the order holds nothing beyond the last row
    int limit = 0;
    ReadMark mark;
    std::vector<Row> rows;  // [0, count) the batch; the rest keep their storage
    size_t count = 0;
    size_t next = 0;
  };

  bool batch_serves(bool forward);
  int fill(bool forward);
  const Row* peek(bool forward, int& code);
  void pass(const Row& row);

  const Layout& layout_;
  EntrySource& source_;
  KeyId order_ = kRecordOrder;
  Bound after_;                             // NEXT reads the first entry after it
  Bound before_{Bound::High, {}, 0, false};  // PREVIOUS the last entry before it
  Batch batch_;
};

}  // namespace kel::records

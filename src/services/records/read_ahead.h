// Long walks of a SQLite file in one order, read ahead on threads of their own.
//
// A walk in key order spends most of its time in SQLite: a seek into the table for
// every entry of the index, and decoding the columns. Once a walk has gone on long
// enough that its next batch holds kLongWalk entries, the batches from there on are
// read on other threads, each through a connection of its own, while the caller
// works on the one it has. The order is split ahead into ranges of kLongWalk entries
// (bounds found on the index alone, which costs little); each batch is exactly the
// entries of its range as one statement reads them, so the batches meet without a
// gap or an entry read twice, whatever another program writes meanwhile, as a walk
// batch by batch on one connection would. A batch is handed over only when it is
// the one the caller asks for next (it starts where the caller stands, and holds
// kLongWalk entries ending on its range's bound, or the rest of the order); on any
// other request, or after a write through this file, what was read ahead is
// dropped and the caller reads for itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/records/entry_source.h"
#include "services/records/layout.h"

namespace kel::records {

class ReadAhead {
 public:
  // The batch size of a long walk, and of each range read ahead: the reader's
  // longest, which every long walk asks for.
  static constexpr int kLongWalk = kLongestBatch;
  // The records a file must hold for its walks to be read ahead: in a smaller one
  // starting the threads and their connections cost more than they saved. From
  // 8,192 a walk gains whether it seeks the table for every entry of an index
  // (10^4 packages by publisher or by category: 0.85x), reads the table in its own
  // order (a report reading a looked-up file of 10^4 packages through: 0.95x) or
  // an index alone that holds the records (10^4 installations by system/user or
  // by software: 0.91-0.94x, once the threads' heaps no longer stalled the reader,
  // main.cpp; before that, 1.2x).
  static constexpr int64_t kWorthwhile = 8192;

  ReadAhead(const Layout& layout, std::string path) : layout_(layout), path_(std::move(path)) {}
  ~ReadAhead() { stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next kLongWalk entries of `order` forward from `from`, when they were read
  // ahead: moved into rows[0, count), true. False when they were not (what was read
  // ahead is then dropped).
  bool take(KeyId order, const EntryBound& from, std::vector<EntryRow>& rows, size_t& count);
  // Starts reading ahead beyond `last`, the last entry of a full batch of `order`
  // that the caller has just read itself (the one before its batches are long).
  // Does nothing where no thread is to spare.
  void start(KeyId order, const EntryRow& last);
  // Drops what was read ahead and ends the threads.
  void stop();

 private:
  struct Bound {
    bool end = false;  // the end of the order, else the entry (key, number)
    std::string key;
    int64_t number = 0;
  };
  struct Batch {
    Bound after, upto;  // the range: entries after `after`, up to and with `upto`
    bool done = false;
    int code = 0;
    std::vector<EntryRow> rows;
  };
  class Reader;

  void work();
  bool serves(const Batch& batch) const;

  const Layout& layout_;
  const std::string path_;
  KeyId order_ = kRecordOrder;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wanted_, done_;
  bool stopping_ = false;
  bool reached_end_ = false;  // the last range is made
  Bound next_;                // where the next range begins
  std::deque<Batch> batches_;  // in the order's order
  std::vector<std::vector<EntryRow>> spare_;  // rows handed back, to be filled again
};

}  // namespace kel::records

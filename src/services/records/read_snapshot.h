// The read transaction that a file's reads share. Starting a read transaction in
// WAL mode costs system calls (locks on the shared-memory index), more than a
// lookup itself, so reads join the one that is open while it is younger than
// kMaxAge; it is ended before every write of this file, so this program always
// reads what it wrote. Another program's writes are seen once the snapshot is
// renewed, at most kMaxAge after they were made while reads go on; a transaction
// left open while the program waits for a key never blocks the other's writes
// (WAL) and is renewed by the next read.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "services/records/coarse_clock.h"
#include "services/records/statement.h"

namespace kel::records {

class ReadSnapshot {
 public:
  static constexpr std::chrono::milliseconds kMaxAge{10};

  using Clock = CoarseClock;

  // Prepares the statements; returns the SQLite result code.
  int prepare(sqlite3* db);
  void release();  // before the database is closed

  // Joins the open read transaction, or begins a new one when it is too old.
  void enter();
  // Ends the read transaction, before a write.
  void leave();
  // While a write transaction spanning several writes is open, reads are part of
  // it: enter() and leave() then do nothing. REQUIRES: leave() before turning it on.
  void within_writes(bool on) { within_writes_ = on; }
  bool within_writes() const { return within_writes_; }

  // Identifies the snapshot reads see: changes when a new one began.
  uint64_t id() const { return id_; }
  // Called once, as the next read begins (release() forgets it).
  void on_first_entry(std::function<void()> call) { first_entry_ = std::move(call); }
  // The database's data version in this snapshot; changes between snapshots only
  // when some connection wrote in between.
  int64_t data_version();

 private:
  Statement begin_, commit_, data_version_;
  std::function<void()> first_entry_;
  bool open_ = false;
  bool within_writes_ = false;
  Clock::time_point since_;
  uint64_t id_ = 0;
  int64_t version_ = -1;  // -1: not read in this snapshot yet
};

}  // namespace kel::records

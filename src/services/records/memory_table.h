// Memory tables: numbered entries of one type and an entry buffer. Entries are
// numbered from 1. Every operation sets the error state.
#pragma once

#include <cstddef>
#include <vector>

#include "services/records/error_state.h"

namespace kel::records {

template <typename Entry>
class MemoryTable {
 public:
  Entry buffer{};  // the entry buffer

  // ADD the buffer at the end.
  void add() { add(entries_.size() + 1); }
  // ADD the buffer at position n (1 .. records()+1); later entries move up.
  void add(size_t n) {
    if (n < 1 || n > entries_.size() + 1) return set_error(kEntryNotFound);
    entries_.insert(entries_.begin() + (n - 1), buffer);
    current_ = n;
    clear_error();
  }
  // GET entry n into the buffer; 30 out of range.
  void get(size_t n) {
    if (n < 1 || n > entries_.size()) {
      current_ = 0;
      return set_error(kEntryNotFound);
    }
    buffer = entries_[n - 1];
    current_ = n;
    clear_error();
  }
  // PUT the buffer over the entry last read; 31 when none was read.
  void put() {
    if (current_ == 0) return set_error(kEntryNotAvailable);
    entries_[current_ - 1] = buffer;
    clear_error();
  }
  // DELETE the entry last read; 31 when none was read.
  void erase() {
    if (current_ == 0) return set_error(kEntryNotAvailable);
    entries_.erase(entries_.begin() + (current_ - 1));
    current_ = 0;
    clear_error();
  }
  // FREE all entries.
  void free() {
    entries_.clear();
    entries_.shrink_to_fit();
    current_ = 0;
    clear_error();
  }
  size_t records() const { return entries_.size(); }
  // Direct access for hot paths that must not copy (1-based, REQUIRES: in range).
  Entry& at(size_t n) { return entries_[n - 1]; }

 private:
  std::vector<Entry> entries_;
  size_t current_ = 0;
};

}  // namespace kel::records

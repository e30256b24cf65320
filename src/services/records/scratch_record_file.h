// Scratch record files: fixed-length records in a plain file that one run of the
// program makes for itself (the report viewer's line index), numbered from 1 in
// the order they were added.
//
// Unlike the data files (indexed_file.h) a scratch file is not durable and not
// shared: it lives only as long as its owner, so nothing is worth a transaction.
// Adds are gathered in memory and written in large blocks, which makes tens of
// millions of adds cost little more than the bytes themselves; records not yet
// written are read back from memory. A write error is reported by the add that
// happened to write the block. The file is deleted when the object is destroyed,
// whichever way its owner's scope is left.
//
// Every operation sets the error state (error_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/records/error_state.h"

namespace kel::records {

class ScratchRecordFile {
 public:
  // `buffer` is the record buffer (record_length bytes), owned by the caller.
  ScratchRecordFile(size_t record_length, void* buffer);
  ~ScratchRecordFile();  // remove()
  ScratchRecordFile(const ScratchRecordFile&) = delete;
  ScratchRecordFile& operator=(const ScratchRecordFile&) = delete;

  // CREATE, exclusively: a new empty file at `path`, left open. Never replaces a
  // file: kFileExists when one of that name exists; 51 when this one is open.
  void create(const std::string& path);
  // ADD: the buffer as record records() + 1.
  void add();
  // ADD of `count` records laid end to end at `records` (the buffer is not used):
  // for callers that make records by the million. After a write error the records
  // before it may have been added.
  void add(const void* records, size_t count);
  // GET by record number into the buffer; 35 for 0 or a number beyond the end.
  void get_by_number(int64_t n);
  int64_t records() const { return records_; }
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Closes and deletes the file this object created (nothing when none).
  void remove();

 private:
  bool flush();  // the records gathered in memory to the file; false with the error set
  bool load(int64_t n);  // the block of the file holding record n into the read cache

  size_t length_;
  char* buffer_;
  int fd_ = -1;
  std::string path_;
  int64_t records_ = 0;
  int64_t written_ = 0;            // records on the file; the rest are in pending_
  std::vector<char> pending_;      // a write block
  size_t pending_size_ = 0;        // bytes of it in use
  std::vector<char> cache_;        // a block of records read back
  int64_t cache_first_ = 0;        // record number of its first record (0: none)
  int64_t cache_count_ = 0;
};

}  // namespace kel::records

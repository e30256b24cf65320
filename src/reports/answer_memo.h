// The remembered answers of a report's lookups in one file by one key: key value ->
// the record image the lookup left in the buffer (the record, or the cleared buffer
// when it is not on file). The table has a fixed size in memory, chosen when it is
// made, however many records the file holds: once it is full, a new answer takes
// the place of an old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kel::reports {

class AnswerMemo {
 public:
  // Room for answers of `key_length` and `record_length` bytes: enough for `wanted`
  // of them, within `budget` bytes.
  AnswerMemo(size_t key_length, size_t record_length, size_t wanted, size_t budget);

  // The remembered image for `key_value` and whether its record was found; null
  // when there is none. Valid until the next remember().
  const char* find(std::string_view key_value, bool& found) const;
  void remember(std::string_view key_value, bool found, const char* image);
  // Brings the first places find() will read for `key_value` into the cache.
  void prefetch(std::string_view key_value) const;

  // How many answers it has room for, and the length of each.
  size_t capacity() const { return slots_; }
  size_t record_length() const { return record_length_; }

 private:
  // Where the probes for a key start, and the tag a slot holding it bears.
  struct Place {
    size_t home;
    uint16_t tag;
  };
  Place place(std::string_view key_value) const;
  size_t next(size_t i) const { return i + 1 == slots_ ? 0 : i + 1; }
  char* slot(size_t i) const { return arena_.get() + i * stride_; }

  size_t key_length_, record_length_, stride_;
  size_t slots_;
  // Per slot: 0 empty, else bits of the key's hash (never 0) and, in the top bit,
  // "not on file". A probe compares the tag first, so it reads the arena (a cache
  // miss each, the slots being a record long) only for the key it is after.
  std::vector<uint16_t> tags_;
  // Per slot: key value, then image. Lookups land anywhere in it, so it is mapped
  // in huge pages where the system gives them: with 4 KiB pages nearly every
  // lookup in a large one also missed the processor's address translation cache.
  struct Unmap {
    size_t bytes;
    void operator()(char* p) const;
  };
  std::unique_ptr<char, Unmap> arena_;
};

}  // namespace kel::reports

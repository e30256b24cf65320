// Indexed record files. Each data file is one SQLite database, or one table on a
// PostgreSQL server, holding fixed-layout records; the program sees only record
// images in a buffer, record numbers and the key orders of the layout. Every operation sets the error state (error_state.h);
// nothing throws.
//
// Positions and the sequential order
//   An order is a key of the layout or the record-number order (set_file). An entry
//   of an order is (key value, record number); the key value is the upper-cased,
//   blank-padded components laid end to end, compared byte by byte. Within equal
//   key values (indexes allow them) entries go by record number.
//   The position is one of:
//     START      after set(key) or set_file(): NEXT reads the first entry, PREVIOUS
//                the last.
//     AT e       after set_value / set_value_pointer: NEXT reads the first entry >= e,
//                PREVIOUS the last entry <= e. So both read e itself when it exists;
//                set_value alone means e = (buffer's value, 0) for NEXT and
//                (buffer's value, +infinity) for PREVIOUS.
//     AFTER e    after NEXT or PREVIOUS read entry e: NEXT reads the first entry > e,
//                PREVIOUS the last entry < e. e is the key value as it was read, so a
//                PUT that moves the record elsewhere in the order does not move the
//                position: a loop "NEXT; PUT with a changed key" visits every record
//                exactly once.
//     BEFORE_FIRST after skip() ran off the start: NEXT reads the first entry.
//   eof() and bof() look ahead: eof() is true when NEXT would find no entry from
//   the position, bof() when PREVIOUS would find none (both true on an empty file).
//   NEXT or PREVIOUS that finds nothing gives 33 and changes neither the buffer nor
//   the position.
//   skip(n) moves as n NEXTs (n > 0) or -n PREVIOUSes (n < 0) would, without reading
//   into the buffer. Running off the start leaves BEFORE_FIRST (NEXT reads the first
//   entry); running off the end leaves its mirror (NEXT finds nothing, PREVIOUS reads
//   the last entry).
//
// The current record
//   The record last read by get, get_by_number, next or previous, or last added.
//   put() and erase() act on it; pointer() gives its number (0 when there is none).
//   A failed get or get_by_number leaves no current record (so get_by_number(0) is
//   the way to say "no current record"); erase() leaves none. Reading by number or
//   by key does not move the sequential position.
//
// Other programs' writes
//   Reads see what other programs (other users, on a server) committed at most
//   kOtherWritesSeenWithin after they committed it.
//
// Writes
//   add, put and erase are each one transaction of the store, durable when they
//   return. A unique key that would get a second entry with the same value gives 40
//   and nothing is written. put and erase touch the current record only while it
//   holds what this file read (or wrote) of it: when another program changed or
//   deleted it since, they give 43 ("RECORD IS ALREADY HELD") and write nothing. A
//   write that meets another process's lock waits a short while, then fails with 32
//   ("FILE IS ALREADY LOCKED").
//
// Stores
//   The SQLite file at the path, or, when database_setting() names a server when
//   the file is opened, the file's table on that PostgreSQL server
//   (postgres_store.h).
#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/records/layout.h"

namespace kel::records {

constexpr std::chrono::milliseconds kOtherWritesSeenWithin{100};

// Every record of a file in the order of a key, as IndexedFile::read_in_order gives
// them.
struct RecordsInOrder {
  std::string images;           // record_length bytes each, in the order they were read
  std::vector<uint32_t> order;  // their places in `images`, in the key's order
  size_t record_length = 0;

  size_t size() const { return order.size(); }
  const char* operator[](size_t i) const { return images.data() + size_t(order[i]) * record_length; }
};

class IndexedFile {
 public:
  // `buffer` is the file's record buffer (record_length bytes), owned by the caller
  // and shared with the rest of the program. `path` defaults to layout.file_name
  // in the current directory.
  IndexedFile(const Layout& layout, void* buffer, std::string path = "");
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  const Layout& layout() const;
  // The record buffer the file was made with.
  const char* buffer() const;
  bool is_open() const;

  // OPEN: read/write, shared. 2 no file; 36 not a data file of this program (empty
  // file, text, another program's database); 47 another record layout; 46 a key
  // missing or damaged (the file is open, only build() may be used on it);
  // 67 only read-only access (the file is not left open); 51 already open.
  void open();
  // CREATE: a new empty file with its keys, left open. The file appears whole or
  // not at all, and never replaces one: when a file of that name exists (another
  // copy of the program made it a moment ago), that file is opened instead, with
  // open()'s results.
  void create();
  // BUILD: recompute every key column from its record's fields and rebuild every
  // key and index (the file is open after it); 40 if a unique key finds two
  // records with one value (that key is left absent); 36 for a damaged file, to
  // which nothing is written. When the keys are known to be current (nobody but
  // these services wrote the file since the last BUILD: schema.h, the stamp) it
  // returns at once, in constant time.
  void build();
  // Whether the file's write stamp shows a write by another program since the keys
  // were last built (schema.h), so that a key column may no longer be the value
  // its record gives; BUILD makes them current. False on a server, whose keys
  // nobody but these services writes.
  bool written_elsewhere();
  // Opened to be read only (open_for_reading_only), a file's structure is checked
  // beside the reads rather than before them: 0 when it was found sound (or the
  // file is not open), else the code (36 for a damaged file). Waits for the check;
  // sets no error state. A command that read the file asks before it tells of
  // success.
  int structure_verdict();
  // BUILD of one key or index: the same as build(); it repairs every key.
  void build(KeyId key);
  void close();
  // REMOVE: erase the file, and whatever its store keeps beside it, from disk; 51 if
  // it is open.
  static void remove(const std::string& path);

  // GET by key: the record whose key value equals the buffer's; 35 and the buffer
  // unchanged when there is none.
  void get(KeyId key);
  // GET by record number; 35 for 0 or a number that does not exist.
  void get_by_number(int64_t n);
  // The record `k` (1 or more) entries beyond the current one in a walk forward,
  // when it is already in memory; null otherwise (nothing is read).
  const char* ahead(size_t k) const;

  void set(KeyId key);                                 // SET(key)
  void set_value(KeyId key);                           // SET(key, key)
  void set_value_pointer(KeyId key, int64_t n);        // SET(key, key, n)
  void set_file();                                     // SET(file)
  void next();
  void previous();
  bool eof();
  bool bof();
  void skip(int64_t n);

  void add();
  void put();
  void erase();  // DELETE

  // Several writes as one transaction: after begin_writes() the reads and writes of
  // this file are one transaction until end_writes(true) commits it (durable when it
  // returns) or end_writes(false) undoes every write since begin_writes(). A write
  // refused inside it (40) writes nothing and leaves the others standing. Another
  // program's writes wait meanwhile; a lock held by another gives 32 from
  // begin_writes(), which then starts nothing.
  void begin_writes();
  void end_writes(bool commit);
  // DUPLICATE(key): another record than the current one holds the buffer's value of
  // this unique key.
  bool duplicate(KeyId key);
  // DUPLICATE(file): as above for any unique key of the file.
  bool duplicate();

  // ADD of many records as one transaction (an import), the records given one by
  // one by `next` into the image it is handed until it returns false. The keys are
  // set aside while the records go in and built once at the end, several times
  // faster than keeping them current row by row. Nothing is kept unless every
  // record went in and every key holds: 40 when a unique key finds two records
  // with one value. Inside begin_writes() the records are part of that
  // transaction, kept when it commits and undone when it is undone; when they do
  // not all go in, the store may undo the whole transaction at once, and
  // end_writes(true) then gives that error.
  void add_all(const std::function<bool(char* image)>& next);

  // Every record in the order of `key` (kRecordOrder too; equal values of an index
  // by record number), read the way that costs the store least. The buffer and the
  // current record stay; the sequential position does not (set() follows).
  void read_in_order(KeyId key, RecordsInOrder& out);
  // Every record's key value of `key` with its `fields` (places in the layout's
  // list), read the way that costs the store least (on a SQLite file, those columns
  // alone), in no particular order: handed to `each` with its key value, in an
  // image of the record that holds those fields, its others unspecified. As
  // read_in_order, the buffer and the current record stay, the sequential position
  // does not.
  void read_fields(KeyId key, const std::vector<int>& fields,
                   const std::function<void(std::string_view key_value, const char* image)>& each);

  // A note kept in the file beside its records, for a change that spans this file
  // and another: written in the file's open transaction (begin_writes), it commits
  // or is undone with the writes there (or, outside one, is a transaction of its
  // own); an empty text removes it. note() reads it as committed now, or as the
  // open transaction sees it; empty when there is none. The text is printable
  // ASCII.
  std::string note();
  void write_note(const std::string& text);

  int64_t records();  // O(1)
  int64_t pointer() const;

  // CLEAR of the buffer: strings blank and numbers 0 (sign 0); sign 1 the highest
  // values (strings 0xFF bytes, numbers their maximum), sign -1 the lowest (strings
  // 0x00 bytes, numbers their minimum).
  void clear(int sign = 0);
  // CACHE: speed only; changes no result.
  void cache(KeyId key, double fraction);

  // The key value of the buffer for `key` (upper-cased, padded, components laid end
  // to end), as it is compared.
  std::string key_value(KeyId key) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kel::records

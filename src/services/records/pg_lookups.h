// Reads by a unique key whose values keep rising, as a report looks up the record
// of each group of a walk in that key's order (the publisher of each author in
// turn): once eight have risen in a row, one round trip reads the records from the
// value looked up on, and the next reads by that key are answered from them while
// they serve (kOtherWritesSeenWithin / 2, and nothing written through this
// session since), as a batch of sequential reads is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/records/layout.h"
#include "services/records/pg_session.h"
#include "services/records/sql_text.h"

namespace kel::records {

class PgLookups {
 public:
  PgLookups(const Layout& layout, PgSession& session, const sql::TableSql& table, std::string name);

  // The read by `key` of `value`, when it is answered here: true, with `code` 0
  // (the record in `image`, its number in `number`), 35 (`image` untouched) or the
  // error code. False when the caller reads it itself.
  bool answer(KeyId key, const std::string& value, char* image, int64_t& number, int& code);

 private:
  // The lookups by one key.
  struct Run {
    std::string last;  // the value looked up last
    int rising = 0;    // lookups in a row, each above the one before
    int size = 16;     // of the next read ahead
    int answered = 0;  // reads answered from the last one
    PgResult rows;     // read ahead: the records from keys.front() on
    std::vector<std::string> keys;
    bool to_end = false;  // no record beyond them
    uint64_t read_ns = 0, generation = 0, changes = 0;
  };

  bool serves(const Run& run, const std::string& value) const;
  int read_ahead(KeyId key, Run& run, const std::string& value);

  const Layout& layout_;
  PgSession& session_;
  const sql::TableSql& table_;
  std::string name_;
  std::vector<Run> runs_;  // by key
};

}  // namespace kel::records

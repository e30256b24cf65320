// The batches of sequential reads from a SQLite file: prepared queries of every
// order, run inside the file's shared read snapshot. A batch serves while the
// snapshot it was read in is still open, or while nobody wrote the file since.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "services/records/entry_source.h"
#include "services/records/read_ahead.h"
#include "services/records/read_snapshot.h"
#include "services/records/statement.h"

namespace kel::records {

class SqliteEntries final : public EntrySource {
 public:
  SqliteEntries(const Layout& layout, const std::string& path, ReadSnapshot& reads)
      : layout_(layout), reads_(reads), ahead_(layout, path) {}

  // The statements of every order, each prepared when first used.
  void prepare(sqlite3* db);
  void release() {
    ahead_.stop();
    orders_.clear();
  }
  void forget() override { ahead_.stop(); }

  void enter() override { reads_.enter(); }
  int read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
           size_t& count) override;
  ReadMark mark() override { return {reads_.id(), reads_.data_version()}; }
  bool current(const ReadMark& mark) override {
    reads_.enter();
    return mark.snapshot == reads_.id() || mark.version == reads_.data_version();
  }

 private:
  struct OrderReads {
    Statement forward_all, forward_from, backward_all, backward_from;
    Statement forward_past_value, backward_past_value;  // keys only
  };

  bool worth_reading_ahead();

  const Layout& layout_;
  ReadSnapshot& reads_;
  Statement records_;  // the file's record count
  std::vector<OrderReads> orders_;  // [0] record order, [k + 1] key k
  ReadAhead ahead_;
  int64_t ahead_version_ = -1;  // the data version the read-ahead began in
};

}  // namespace kel::records

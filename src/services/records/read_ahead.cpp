#include "services/records/read_ahead.h"

#include <sqlite3.h>

#include <algorithm>

#include "services/records/error_state.h"
#include "services/records/schema.h"
#include "services/records/sqlite_codec.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"
#include "services/records/thread_elsewhere.h"

namespace kel::records {
namespace {

// Batches read ahead of the caller: enough to keep seven threads busy while the
// caller works through one, few enough that memory stays a few megabytes.
constexpr size_t kBatchesAhead = 16;

// The threads that read ahead: the processors left beside the caller, at most 7
// (a walk of 10^6 packages in nickname order: 0.85 s with 3, 0.5 s with 7, when
// each row costs a seek into the table).
size_t spare_threads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 1 ? std::min<size_t>(processors - 1, 7) : 0;
}

}  // namespace

// One thread's connection to the file and its two statements: the bound
// kLongWalk entries beyond an entry (read on the index alone), and the entries of
// a range.
class ReadAhead::Reader {
 public:
  Reader(const Layout& layout, const std::string& path, KeyId order)
      : layout_(layout), record_order_(order == kRecordOrder) {
    if (open_reading_connection(path, db_) != SQLITE_OK) return;
    const sql::TableSql table = schema::table_sql(layout);
    const bool record_order = order == kRecordOrder;
    const std::string key = sql::order_column(layout, order);
    // A key holds each value once: its value alone places an entry, and its own
    // column orders it, as its index does.
    const bool by_value = !record_order && layout.keys[order].unique;
    const std::string entry = record_order ? "\"RECNO\"" : by_value ? key : "(" + key + ", \"RECNO\")";
    auto bound = [&](int first) {
      return record_order ? "?" + std::to_string(first + 1)
             : by_value   ? "?" + std::to_string(first)
                          : "(?" + std::to_string(first) + ", ?" + std::to_string(first + 1) + ")";
    };
    const std::string order_by = " ORDER BY " + key + (record_order || by_value ? "" : ", \"RECNO\"");
    bound_.prepare(db_, "SELECT \"RECNO\", " + key + " FROM " + table.table() + " WHERE " + entry + " > " + bound(1) +
                            order_by + " LIMIT 1 OFFSET " + std::to_string(kLongWalk - 1));
    // One entry more than a range should hold tells that it holds more.
    const std::string limit = " LIMIT " + std::to_string(kLongWalk + 1);
    range_.prepare(db_, table.select(key) + " WHERE " + entry + " > " + bound(1) + " AND " + entry + " <= " +
                            bound(3) + order_by + limit);
    rest_.prepare(db_, table.select(key) + " WHERE " + entry + " > " + bound(1) + order_by + limit);
  }
  ~Reader() {
    bound_ = {};
    range_ = {};
    rest_ = {};
    sqlite3_close_v2(db_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The bound of the range that begins after `after`: the entry kLongWalk beyond
  // it, or the end. 0, or the code of a read error.
  int bound_after(const Bound& after, Bound& upto) {
    ResetOnExit reset{bound_};
    bind(bound_, 1, after);
    const int rc = sqlite3_step(bound_);
    upto = {};
    upto.end = rc != SQLITE_ROW;
    if (rc == SQLITE_ROW) {
      upto.number = sqlite3_column_int64(bound_, 0);
      if (!record_order_) assign_column(upto.key, bound_, 1);
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }

  int read(Batch& batch) {
    sqlite3_stmt* stmt = batch.upto.end ? rest_.get() : range_.get();
    ResetOnExit reset{stmt};
    bind(stmt, 1, batch.after);
    if (!batch.upto.end) bind(stmt, 3, batch.upto);
    int rc;
    size_t count = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (count == batch.rows.size()) batch.rows.emplace_back();
      EntryRow& row = batch.rows[count++];
      row.number = sqlite3_column_int64(stmt, 0);
      if (!record_order_) assign_column(row.key, stmt, 1);
      row.image.resize(layout_.record_length);
      read_record(stmt, 2, layout_, row.image.data());
    }
    batch.rows.resize(count);
    return rc == SQLITE_DONE ? kOk : sqlite_error(rc);
  }

 private:
  static void bind(sqlite3_stmt* stmt, int first, const Bound& b) {
    sqlite3_bind_blob(stmt, first, b.key.data(), int(b.key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, first + 1, b.number);
  }

  const Layout& layout_;
  const bool record_order_;  // entries have no key value, as in SqliteEntries
  sqlite3* db_ = nullptr;
  Statement bound_, range_, rest_;
};

void ReadAhead::start(KeyId order, const EntryRow& last) {
  stop();
  const size_t threads = spare_threads();
  if (threads == 0) return;
  order_ = order;
  stopping_ = false;
  reached_end_ = false;
  next_ = {false, last.key, last.number};
  for (size_t i = 0; i < threads; ++i) threads_.push_back(start_elsewhere([this] { work(); }));
}

void ReadAhead::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  batches_.clear();
  spare_.clear();
}

// Each thread makes the next range (on the index, under the lock, so that the
// ranges follow each other), then reads its entries without the lock. Once the
// last range is made the threads end, and close their connections while the
// caller is still busy with what they read.
void ReadAhead::work() {
  Reader reader(layout_, path_, order_);
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [&] { return stopping_ || reached_end_ || batches_.size() < kBatchesAhead; });
    if (stopping_ || reached_end_) return;
    Batch& batch = batches_.emplace_back();  // a deque keeps it in place while others are added
    if (!spare_.empty()) {
      batch.rows = std::move(spare_.back());
      spare_.pop_back();
    }
    batch.after = next_;
    batch.code = reader.bound_after(batch.after, batch.upto);
    reached_end_ = batch.code != kOk || batch.upto.end;
    if (reached_end_) wanted_.notify_all();
    next_ = batch.upto;
    if (batch.code == kOk) {
      lock.unlock();
      const int code = reader.read(batch);
      lock.lock();
      batch.code = code;
    }
    batch.done = true;
    done_.notify_all();
  }
}

// A batch is the next one a walk batch by batch would read: kLongWalk entries
// ending on its range's bound, or at most that many to the end of the order.
bool ReadAhead::serves(const Batch& b) const {
  if (b.code != kOk) return false;
  if (b.upto.end) return b.rows.size() <= size_t(kLongWalk);
  return b.rows.size() == size_t(kLongWalk) && b.rows.back().number == b.upto.number && b.rows.back().key == b.upto.key;
}

bool ReadAhead::take(KeyId order, const EntryBound& from, std::vector<EntryRow>& rows, size_t& count) {
  if (threads_.empty()) return false;
  std::unique_lock lock(mutex_);
  // The threads may not have made the next range yet: its batch comes, or the end.
  done_.wait(lock, [&] { return batches_.empty() ? reached_end_ : batches_.front().done; });
  const bool next = order == order_ && from.kind == EntryBound::Entry && !batches_.empty() &&
                    batches_.front().after.key == from.key && batches_.front().after.number == from.number;
  if (!next || !serves(batches_.front())) {
    lock.unlock();
    stop();
    return false;
  }
  rows.swap(batches_.front().rows);
  count = rows.size();
  // The caller's rows, kept for a batch to come: their strings are reused in place.
  spare_.push_back(std::move(batches_.front().rows));
  batches_.pop_front();
  lock.unlock();
  wanted_.notify_one();
  return true;
}

}  // namespace kel::records

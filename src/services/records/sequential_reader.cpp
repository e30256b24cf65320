#include "services/records/sequential_reader.h"

#include <algorithm>
#include <cstring>

#include "services/records/error_state.h"
#include "services/records/record_codec.h"
#include "services/records/schema.h"
#include "services/records/sqlite_error.h"

namespace kel::records {
namespace {

constexpr int kFirstBatch = 4;
constexpr int kMaxBatch = 1024;

}  // namespace

int SequentialReader::prepare(sqlite3* db) {
  int rc = SQLITE_OK;
  auto prep = [&](Statement& s, const std::string& sql) {
    if (rc == SQLITE_OK) rc = s.prepare(db, sql);
  };
  orders_.resize(layout_.keys.size() + 1);
  for (size_t k = 0; k <= layout_.keys.size(); ++k) {
    bool record_order = k == 0;
    std::string key = record_order ? "\"RECNO\"" : schema::quoted(layout_.keys[k - 1].name);
    std::string entry = record_order ? "\"RECNO\"" : "(" + key + ", \"RECNO\")";
    std::string bound = record_order ? "?2" : "(?1, ?2)";
    std::string up = record_order ? " ORDER BY \"RECNO\"" : " ORDER BY " + key + ", \"RECNO\"";
    std::string down = record_order ? " ORDER BY \"RECNO\" DESC" : " ORDER BY " + key + " DESC, \"RECNO\" DESC";
    std::string sel = schema::select_sql(layout_, key);
    OrderReads& o = orders_[k];
    prep(o.forward_all, sel + up + " LIMIT ?3");
    prep(o.forward_from, sel + " WHERE " + entry + " > " + bound + up + " LIMIT ?3");
    prep(o.backward_all, sel + down + " LIMIT ?3");
    prep(o.backward_from, sel + " WHERE " + entry + " < " + bound + down + " LIMIT ?3");
    if (!record_order && layout_.keys[k - 1].unique) {
      prep(o.forward_past_value, sel + " WHERE " + key + " > ?1" + up + " LIMIT ?3");
      prep(o.backward_past_value, sel + " WHERE " + key + " < ?1" + down + " LIMIT ?3");
    }
  }
  return rc;
}

void SequentialReader::release() {
  orders_.clear();
  batch_ = {};
  order_ = kRecordOrder;
  after_ = {};
  before_ = {Bound::High, {}, 0, false};
}

void SequentialReader::start(KeyId order) {
  reads_.enter();
  order_ = order;
  after_ = {};
  before_ = {Bound::High, {}, 0, false};
  batch_.active = false;
}

void SequentialReader::at(KeyId order, const std::string& value, int64_t after_number, int64_t before_number) {
  start(order);
  after_ = {Bound::Entry, value, after_number, false};
  before_ = {Bound::Entry, value, before_number, false};
}

bool SequentialReader::batch_serves(bool forward) {
  reads_.enter();
  return batch_.active && batch_.forward == forward &&
         (batch_.snapshot == reads_.id() || batch_.data_version == reads_.data_version());
}

// Reads the next batch of entries beyond the position in one direction.
int SequentialReader::fill(bool forward) {
  bool continuing = batch_.active && batch_.forward == forward && batch_.next == batch_.count;
  int limit = continuing ? std::min(batch_.limit * 4, kMaxBatch) : kFirstBatch;
  const Bound& from = forward ? after_ : before_;
  batch_.active = true;
  batch_.forward = forward;
  batch_.limit = limit;
  batch_.snapshot = reads_.id();
  batch_.data_version = reads_.data_version();
  batch_.count = 0;
  batch_.next = 0;
  batch_.complete = true;
  if (from.kind == (forward ? Bound::High : Bound::Low)) return kOk;  // nothing beyond this end
  OrderReads& o = orders_[order_ + 1];
  sqlite3_stmt* stmt = from.kind != Bound::Entry ? (forward ? o.forward_all : o.backward_all)
                       : from.read && o.forward_past_value ? (forward ? o.forward_past_value : o.backward_past_value)
                                                           : (forward ? o.forward_from : o.backward_from);
  ResetOnExit reset{stmt};
  if (from.kind == Bound::Entry) {
    sqlite3_bind_blob(stmt, 1, from.key.data(), int(from.key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, from.number);
  }
  sqlite3_bind_int(stmt, 3, limit);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (batch_.count == batch_.rows.size()) batch_.rows.emplace_back();
    Row& row = batch_.rows[batch_.count++];
    row.number = sqlite3_column_int64(stmt, 0);
    if (order_ != kRecordOrder) {
      assign_column(row.key, stmt, 1);
    }
    row.image.resize(layout_.record_length);
    read_record(stmt, 2, layout_, row.image.data());
  }
  if (rc != SQLITE_DONE) {
    batch_.active = false;
    return sqlite_error(rc);
  }
  batch_.complete = batch_.count < size_t(limit);
  return kOk;
}

// The entry NEXT (forward) or PREVIOUS would read, or null.
const SequentialReader::Row* SequentialReader::peek(bool forward, int& code) {
  code = kOk;
  if (!batch_serves(forward) || (batch_.next == batch_.count && !batch_.complete)) {
    code = fill(forward);
    if (code != kOk) return nullptr;
  }
  return batch_.next < batch_.count ? &batch_.rows[batch_.next] : nullptr;
}

// Moves the position onto `row`, the entry just passed in the batch's direction.
void SequentialReader::pass(const Row& row) {
  after_.kind = Bound::Entry;
  after_.key.assign(row.key);  // in place: no allocation on the fast path
  after_.number = row.number;
  after_.read = true;
  before_ = after_;
  ++batch_.next;
}

int SequentialReader::step(bool forward, char* image, int64_t& number) {
  int code;
  const Row* row = peek(forward, code);
  if (code != kOk) return code;
  if (!row) return kRecordNotAvailable;
  std::memcpy(image, row->image.data(), layout_.record_length);
  number = row->number;
  pass(*row);
  return kOk;
}

bool SequentialReader::at_end(bool forward, int& code) { return peek(forward, code) == nullptr; }

int SequentialReader::skip(int64_t n) {
  bool forward = n > 0;
  for (int64_t i = 0; i < (forward ? n : -n); ++i) {
    int code;
    const Row* row = peek(forward, code);
    if (code != kOk) return code;
    if (!row) {
      // Off the end: NEXT reads nothing more and PREVIOUS the last entry, or the
      // other way round at the start.
      Bound end{forward ? Bound::High : Bound::Low, {}, 0, false};
      after_ = end;
      before_ = end;
      batch_.active = false;
      break;
    }
    pass(*row);
  }
  return kOk;
}

}  // namespace kel::records

#include "services/records/sequential_reader.h"

#include <algorithm>
#include <cstring>

#include "services/records/error_state.h"

namespace kel::records {

void SequentialReader::release() {
  batch_ = {};
  order_ = kRecordOrder;
  after_ = {};
  before_ = {Bound::High, {}, 0, false};
}

void SequentialReader::start(KeyId order) {
  source_.enter();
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
  return batch_.active && batch_.forward == forward && source_.current(batch_.mark);
}

// Reads the next batch of entries beyond the position in one direction.
int SequentialReader::fill(bool forward) {
  bool continuing = batch_.active && batch_.forward == forward && batch_.next == batch_.count;
  int limit = continuing ? std::min(batch_.limit * kBatchGrowth, kLongestBatch) : source_.first_batch();
  const Bound& from = forward ? after_ : before_;
  batch_.active = true;
  batch_.forward = forward;
  batch_.limit = limit;
  batch_.mark = source_.mark();
  batch_.count = 0;
  batch_.next = 0;
  batch_.complete = true;
  if (from.kind == (forward ? Bound::High : Bound::Low)) return kOk;  // nothing beyond this end
  int code = source_.read(order_, forward, from, limit, batch_.rows, batch_.count);
  if (code != kOk) {
    batch_.active = false;
    return code;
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

bool SequentialReader::cached(int64_t number, char* image) {
  if (!batch_.active || !source_.current(batch_.mark)) return false;
  for (size_t i = 0; i < batch_.count; ++i) {
    if (batch_.rows[i].number != number) continue;
    std::memcpy(image, batch_.rows[i].image.data(), layout_.record_length);
    return true;
  }
  return false;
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

/*
 * Answers lookups by unique key from rows read ahead, once the values asked for on that key keep
 * rising. answer() tracks each key's lookups in its own Run, searches the rows held there and has
 * read_ahead() replace them when they no longer serve. A false return leaves the lookup to the
 * caller; true means `code` holds the outcome, be it a record, kRecordNotFound or an error.
 */
#include "services/records/pg_lookups.h"

#include <algorithm>
#include <chrono>

#include "services/records/coarse_clock.h"
#include "services/records/error_state.h"
#include "services/records/indexed_file.h"
#include "services/records/pg_codec.h"

namespace kel::records {
namespace {

// Lookups in no order rise this often in a row once in 40,320.
constexpr int kRisingToReadAhead = 8;
constexpr int kFewestAhead = 16;
constexpr int kMostAhead = 256;

uint64_t now_ns() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(CoarseClock::now().time_since_epoch())
                      .count());
}

constexpr uint64_t kServesNs = uint64_t(std::chrono::nanoseconds(kOtherWritesSeenWithin).count()) / 2;

}  // namespace

PgLookups::PgLookups(const Layout& layout, PgSession& session, const sql::TableSql& table, std::string name)
    : layout_(layout), session_(session), table_(table), name_(std::move(name)), runs_(layout.keys.size()) {}

// A value between the first and last key held is covered even when absent, since the gap proves it
// missing. With B, D and F held, C is answered as not found, but G only if the read reached the
// end of the key.
bool PgLookups::serves(const Run& run, const std::string& value) const {
  return run.rows && run.generation == session_.generation() && run.changes == session_.changes() &&
         now_ns() - run.read_ns < kServesNs && !run.keys.empty() && value >= run.keys.front() &&
         (run.to_end || value <= run.keys.back());
}

int PgLookups::read_ahead(KeyId key, Run& run, const std::string& value) {
  const std::string column = sql::order_column(layout_, key);
  const std::string limit = std::to_string(run.size);
  PgParams p;
  p.bytes(value);
  PgResult r;
  // Taken before the query runs, so that the rows never count as younger than they are.
  const uint64_t asked = now_ns();
  const int code = session_.run(name_ + "ahead" + std::to_string(key) + "." + limit,
                                table_.select(column) + " WHERE " + column + " >= $1 ORDER BY " + column + " LIMIT " + limit,
                                p, r, PgForm::text);
  if (code != kOk) return code;
  const int n = PQntuples(r.get());
  run.keys.resize(size_t(n));
  for (int i = 0; i < n; ++i) pg_bytea(r.get(), i, 1, run.keys[size_t(i)]);
  // Must come before run.size changes below: it compares with the limit this query was given.
  run.to_end = n < run.size;
  run.rows = std::move(r);
  run.read_ns = asked;
  run.generation = session_.generation();
  run.changes = session_.changes();
  // Larger while what was read ahead answers further reads; lookups that rose by
  // chance (in no order) read little.
  run.size = run.answered > 0 ? std::min(2 * run.size, kMostAhead) : kFewestAhead;
  run.answered = 0;
  return kOk;
}

bool PgLookups::answer(KeyId key, const std::string& value, char* image, int64_t& number, int& code) {
  if (!layout_.keys[size_t(key)].unique || session_.in_transaction()) return false;
  Run& run = runs_[size_t(key)];
  // An equal or lower value starts the count again. The first lookup counts 0, so the ninth of an
  // unbroken rise is the first that can read ahead.
  run.rising = !run.last.empty() && value > run.last ? run.rising + 1 : 0;
  run.last = value;
  if (serves(run, value)) {
    ++run.answered;
  } else {
    if (run.rising < kRisingToReadAhead) return false;
    code = read_ahead(key, run, value);
    if (code != kOk) return true;
  }
  const auto at = std::lower_bound(run.keys.begin(), run.keys.end(), value);
  if (at == run.keys.end() || *at != value) {
    code = kRecordNotFound;
    return true;
  }
  // keys[i] was taken from row i, so the position found is also the row; its fields start at
  // column 2, after the number and the key.
  const int row = int(at - run.keys.begin());
  read_record(run.rows.get(), row, 2, layout_, image);
  number = pg_number(run.rows.get(), row, 0);
  code = kOk;
  return true;
}

}  // namespace kel::records

#include "services/records/pg_entries.h"

#include <algorithm>
#include <bit>

#include "services/records/error_state.h"
#include "services/records/pg_codec.h"
#include "services/records/pg_schema.h"
#include "services/records/coarse_clock.h"

namespace kel::records {
namespace {

// What the connection holds of an answer that nobody reads yet (a Unix socket's
// buffer about 190 KB): a chunk asked for ahead fits in it, so that the server
// finishes its statement, and lets go of the table and its snapshot, even when the
// program stops reading there.
constexpr size_t kAheadBytes = 160 << 10;

uint64_t now_ns() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(CoarseClock::now().time_since_epoch())
                      .count());
}

uint64_t ns(std::chrono::milliseconds ms) { return uint64_t(std::chrono::nanoseconds(ms).count()); }

// Entries of `order` compare by key value and number; in record order by number.
bool same_entry(KeyId order, const EntryBound& a, const EntryBound& b) {
  return a.kind == b.kind && a.read == b.read && a.number == b.number && (order == kRecordOrder || a.key == b.key);
}

// The rows of a chunk of at most `rows` rows like those of `r` that fit in
// kAheadBytes, a power of two: a chunk's statement has its size in its text, and
// few sizes make few statements.
int rows_in_budget(const PGresult* r, int rows) {
  // The rows' size from a sample of them.
  constexpr int kSample = 32;
  const int n = PQntuples(r), columns = PQnfields(r), step = std::max(n / kSample, 1);
  size_t bytes = 0, sampled = 0;
  for (int i = 0; i < n; i += step, ++sampled) {
    bytes += 7 + 4 * size_t(columns);  // the message and each value's length
    for (int c = 0; c < columns; ++c) bytes += size_t(PQgetlength(r, i, c));
  }
  const size_t per_row = std::max<size_t>(sampled > 0 ? bytes / sampled : 1, 1);
  const size_t fit = std::clamp<size_t>(kAheadBytes / per_row, 1, size_t(rows));
  return int(std::bit_floor(fit));
}

// The entry of row `i` of a batch of `order`, as NEXT or PREVIOUS leaves it read.
EntryBound entry_of(const PGresult* r, int i, KeyId order) {
  EntryBound e{EntryBound::Entry, {}, pg_number(r, i, 0), true};
  if (order != kRecordOrder) pg_bytea(r, i, 1, e.key);
  return e;
}

}  // namespace

bool PgEntries::Request::operator==(const Request& o) const {
  return order == o.order && forward == o.forward && limit == o.limit && same_entry(order, from, o.from);
}

PgEntries::PgEntries(const Layout& layout, PgSession& session, const std::string& schema)
    : layout_(layout), session_(session), name_(schema + "." + std::string(layout.prefix) + ".order") {
  const sql::TableSql table = pg_schema::table_sql(schema, layout);
  for (KeyId order = kRecordOrder; order < KeyId(layout.keys.size()); ++order) {
    orders_.push_back(order_queries(layout, order, table));
  }
}

PgEntries::~PgEntries() { session_.forget_ahead(ahead_); }

const std::string& PgEntries::sql_of(const Request& q, std::string& name) const {
  const OrderQueries& o = orders_[q.order + 1];
  const bool entry = q.from.kind == EntryBound::Entry;
  const bool past_value = q.from.read && !o.forward_past_value.empty();
  // Every query takes the key, the number and the limit as $1, $2, $3, typed even
  // where it leaves one unused.
  const char* kind = !entry ? "all" : past_value ? "past" : "from";
  name = name_ + std::to_string(q.order) + (q.forward ? "f" : "b") + kind;
  return !entry ? (q.forward ? o.forward_all : o.backward_all)
         : past_value ? (q.forward ? o.forward_past_value : o.backward_past_value)
                      : (q.forward ? o.forward_from : o.backward_from);
}

PgParams PgEntries::params_of(const Request& q) const {
  PgParams p;
  p.bytes(q.from.kind == EntryBound::Entry ? q.from.key : std::string());
  p.number(q.from.number);
  p.number(q.limit);
  return p;
}

int PgEntries::run(const Request& q, PgResult& r) {
  std::string name;
  const std::string& sql = sql_of(q, name);
  return session_.run(name, sql, params_of(q), r, PgForm::text);
}

// A chunk's statement says how many entries it reads: the server then plans it once
// for every chunk of that size (a plan for a LIMIT it does not know it makes
// anew each time, for each value).
std::string PgEntries::chunk_sql(const Request& q, std::string& name) const {
  std::string sql = sql_of(q, name);
  const std::string limit = " LIMIT $3";
  if (sql.size() < limit.size() || sql.compare(sql.size() - limit.size(), limit.size(), limit) != 0) return sql;
  name += "." + std::to_string(q.limit);
  return sql.replace(sql.size() - limit.size(), limit.size(), " LIMIT " + std::to_string(q.limit));
}

int PgEntries::run_chunk(const Request& q, PgResult& r) {
  std::string name;
  const std::string sql = chunk_sql(q, name);
  return session_.run(name, sql, params_of(q), r, PgForm::text);
}

void PgEntries::decode(const PGresult* r, int i, KeyId order, EntryRow& row) const {
  row.number = pg_number(r, i, 0);
  if (order != kRecordOrder) pg_bytea(r, i, 1, row.key);
  row.image.resize(layout_.record_length);
  read_record(r, i, 2, layout_, row.image.data());
}

// The chunk after the one of `r`. Chunks grow from the size of a batch: where the
// program reads slowly (it looks up other records meanwhile) a small one is read
// through before it ages, and waiting for one on the way costs another read little.
PgEntries::Request PgEntries::following(const PGresult* r, KeyId order, bool forward) {
  const int n = PQntuples(r);
  return {order, forward, entry_of(r, n - 1, order), rows_in_budget(r, std::min(2 * n, kChunk))};
}

bool PgEntries::chunk_serves() const {
  return chunk_.rows && chunk_.generation == session_.generation() && chunk_.changes == session_.changes() &&
         now_ns() - chunk_.read_ns < ns(kBatchAge) / 2;
}

bool PgEntries::ahead_serves() const { return ahead_.pending && now_ns() - ahead_sent_ns_ < ns(kBatchAge) / 2; }

void PgEntries::end_scan() {
  scanning_ = false;
  chunk_ = {};
  session_.forget_ahead(ahead_);
}

int PgEntries::read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
                    size_t& count) {
  const Request q{order, forward, from, limit};
  const bool continues = last_full_ && order == last_.order && forward == last_.forward &&
                         same_entry(order, from, last_end_);
  // Inside a transaction every statement may write: what a chunk holds would not
  // serve the next batch.
  const bool scan = continues && !session_.in_transaction() && (scanning_ || limit == last_.limit);
  last_ = q;
  last_full_ = false;
  const size_t first = count;
  int code = kOk;
  if (scan) {
    if (!scanning_ || !chunk_serves()) {
      end_scan();
      code = next_chunk({order, forward, from, limit});
    }
    scanning_ = code == kOk;
    if (code == kOk) code = serve(q, rows, count);
  } else {
    end_scan();
    PgResult r;
    code = run(q, r);
    for (int i = 0; code == kOk && i < PQntuples(r.get()); ++i) {
      if (count == rows.size()) rows.emplace_back();
      decode(r.get(), i, order, rows[count++]);
    }
  }
  if (code != kOk) {
    end_scan();
    return code;
  }
  if (count > first && count - first == size_t(limit)) {
    last_full_ = true;
    last_end_ = {EntryBound::Entry, rows[count - 1].key, rows[count - 1].number, true};
    if (order == kRecordOrder) last_end_.key.clear();
  }
  return kOk;
}

int PgEntries::serve(const Request& q, std::vector<EntryRow>& rows, size_t& count) {
  for (int served = 0; served < q.limit;) {
    const PGresult* r = chunk_.rows.get();
    const int n = PQntuples(r);
    if (chunk_.next == n) {
      if (chunk_.last) break;
      if (int code = next_chunk(following(r, q.order, q.forward))) return code;
      continue;
    }
    if (count == rows.size()) rows.emplace_back();
    decode(r, chunk_.next++, q.order, rows[count++]);
    ++served;
  }
  return kOk;
}

// The chunk `q` asks for, from the one asked for ahead when it is that one; the one
// after it is asked for at once.
int PgEntries::next_chunk(const Request& q) {
  PgResult r;
  int code = kOk;
  const bool taken = ahead_serves() && ahead_request_ == q && session_.take_ahead(ahead_, r, code);
  const uint64_t asked = taken ? ahead_sent_ns_ : now_ns();
  if (!taken) {
    session_.forget_ahead(ahead_);
    code = run_chunk(q, r);
  }
  if (code != kOk) return code;
  const int n = PQntuples(r.get());
  chunk_ = {std::move(r), 0, n < q.limit, asked, session_.generation(), session_.changes()};
  if (!chunk_.last) send_next_chunk(following(chunk_.rows.get(), q.order, q.forward));
  return kOk;
}

void PgEntries::send_next_chunk(const Request& q) {
  std::string name;
  const std::string sql = chunk_sql(q, name);
  const uint64_t sent = now_ns();
  if (!session_.send_ahead(ahead_, name, sql, params_of(q), PgForm::text)) return;
  ahead_request_ = q;
  ahead_sent_ns_ = sent;
}

// A batch served from a chunk, or from the one asked for after it, is what the
// server held when that chunk was asked for.
ReadMark PgEntries::mark() {
  uint64_t snapshot = now_ns();
  if (chunk_serves()) snapshot = std::min(snapshot, chunk_.read_ns);
  if (ahead_serves()) snapshot = std::min(snapshot, ahead_sent_ns_);
  return {snapshot, int64_t(session_.generation())};
}

bool PgEntries::current(const ReadMark& mark) {
  return mark.version == int64_t(session_.generation()) && now_ns() - mark.snapshot < ns(kBatchAge);
}

}  // namespace kel::records

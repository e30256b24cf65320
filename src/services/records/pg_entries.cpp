#include "services/records/pg_entries.h"

#include "services/records/error_state.h"
#include "services/records/pg_codec.h"
#include "services/records/pg_schema.h"
#include "services/records/coarse_clock.h"

namespace kel::records {
namespace {

uint64_t now_ns() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(CoarseClock::now().time_since_epoch())
                      .count());
}

}  // namespace

PgEntries::PgEntries(const Layout& layout, PgSession& session, const std::string& schema)
    : layout_(layout), session_(session), name_(schema + "." + std::string(layout.prefix) + ".order") {
  const sql::TableSql table = pg_schema::table_sql(schema, layout);
  for (KeyId order = kRecordOrder; order < KeyId(layout.keys.size()); ++order) {
    orders_.push_back(order_queries(layout, order, table));
  }
}

int PgEntries::read(KeyId order, bool forward, const EntryBound& from, int limit, std::vector<EntryRow>& rows,
                    size_t& count) {
  const OrderQueries& q = orders_[order + 1];
  bool past_value = from.read && !q.forward_past_value.empty();
  const std::string& sql = from.kind != EntryBound::Entry ? (forward ? q.forward_all : q.backward_all)
                           : past_value ? (forward ? q.forward_past_value : q.backward_past_value)
                                        : (forward ? q.forward_from : q.backward_from);
  // Every query takes the key, the number and the limit as $1, $2, $3, typed even
  // where it leaves one unused.
  const char* kind = from.kind != EntryBound::Entry ? "all" : past_value ? "past" : "from";
  std::string name = name_ + std::to_string(order) + (forward ? "f" : "b") + kind;
  PgParams p;
  p.bytes(from.kind == EntryBound::Entry ? from.key : std::string());
  p.number(from.number);
  p.number(limit);
  PgResult r;
  int code = session_.run(name, sql, p, r);
  if (code != kOk) return code;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    if (count == rows.size()) rows.emplace_back();
    EntryRow& row = rows[count++];
    row.number = pg_number(r.get(), i, 0);
    if (order != kRecordOrder) row.key.assign(pg_bytes(r.get(), i, 1));
    row.image.resize(layout_.record_length);
    read_record(r.get(), i, 2, layout_, row.image.data());
  }
  return kOk;
}

ReadMark PgEntries::mark() { return {now_ns(), int64_t(session_.generation())}; }

bool PgEntries::current(const ReadMark& mark) {
  return mark.version == int64_t(session_.generation()) &&
         now_ns() - mark.snapshot < uint64_t(std::chrono::nanoseconds(kBatchAge).count());
}

}  // namespace kel::records

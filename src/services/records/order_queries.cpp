/*
 * Builds each query from one shared select, a bound and an ordering that must agree: > goes with
 * the ascending order and < with the descending one. The limit has to stay the last clause,
 * because PgEntries looks for a trailing " LIMIT $3" and puts a literal number in its place.
 */
#include "services/records/order_queries.h"

namespace kel::records {

OrderQueries order_queries(const Layout& layout, KeyId order, const sql::TableSql& table) {
  auto parameter = [&](int n) { return table.parameter(n); };
  bool record_order = order == kRecordOrder;
  std::string key = sql::order_column(layout, order);
  std::string select = table.select(key);
  // Row values compare the key first and the number only among equal keys: after ('A', 5) comes
  // ('A', 9), which a bound on the key alone would skip.
  std::string entry = record_order ? "\"RECNO\"" : "(" + key + ", \"RECNO\")";
  std::string bound = record_order ? parameter(2) : "(" + parameter(1) + ", " + parameter(2) + ")";
  // A key holds each value once: its own column orders it, as its unique index does.
  bool one_column = record_order || layout.keys[order].unique;
  std::string up = one_column ? " ORDER BY " + key : " ORDER BY " + key + ", \"RECNO\"";
  std::string down = one_column ? " ORDER BY " + key + " DESC" : " ORDER BY " + key + " DESC, \"RECNO\" DESC";
  std::string limit = " LIMIT " + parameter(3);
  OrderQueries q;
  q.forward_all = select + up + limit;
  q.forward_from = select + " WHERE " + entry + " > " + bound + up + limit;
  q.backward_all = select + down + limit;
  q.backward_from = select + " WHERE " + entry + " < " + bound + down + limit;
  if (!record_order && layout.keys[order].unique) {
    q.forward_past_value = select + " WHERE " + key + " > " + parameter(1) + up + limit;
    q.backward_past_value = select + " WHERE " + key + " < " + parameter(1) + down + limit;
  }
  return q;
}

}  // namespace kel::records

// The queries of one order that a batch of sequential reads runs, in the SQL both
// stores understand; only the way a parameter is written differs (?1 or $1).
// Parameters: 1 the key value of the bound, 2 its record number, 3 the limit.
#pragma once

#include <functional>
#include <string>

#include "services/records/indexed_file.h"

namespace kel::records {

struct OrderQueries {
  std::string forward_all, forward_from, backward_all, backward_from;
  // Past a key entry that was read, the key value alone bounds the rest (keys hold
  // each value once): a plain range, cheaper per row than comparing (value, number).
  // Empty for the record order and for indexes.
  std::string forward_past_value, backward_past_value;
};

// `select` is the store's SELECT of the record number, the order's key column (the
// record number again in record order) and the fields, FROM the file's table.
OrderQueries order_queries(const Layout& layout, KeyId order, const std::string& select,
                           const std::function<std::string(int)>& parameter);

// The key column of `order` as it is named in SQL; the record number in record order.
std::string order_column(const Layout& layout, KeyId order);

}  // namespace kel::records

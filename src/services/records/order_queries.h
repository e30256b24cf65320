// The queries of one order that a batch of sequential reads runs, in the SQL both
// stores understand; only the way a parameter is written differs (?1 or $1).
// Parameters: 1 the key value of the bound, 2 its record number, 3 the limit.
#pragma once

#include <string>

#include "services/records/sql_text.h"

namespace kel::records {

struct OrderQueries {
  std::string forward_all, forward_from, backward_all, backward_from;
  // Past a key entry that was read, the key value alone bounds the rest (keys hold
  // each value once): a plain range, cheaper per row than comparing (value, number).
  // Empty for the record order and for indexes.
  std::string forward_past_value, backward_past_value;
};

// Each query reads the record number, the order's key column (the record number
// again in record order) and the fields.
OrderQueries order_queries(const Layout& layout, KeyId order, const sql::TableSql& table);

}  // namespace kel::records

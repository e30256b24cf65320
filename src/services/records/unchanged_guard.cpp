/*
 * Joins one equality per field with AND, numbering parameters upward from `first`; a layout
 * without fields gives an empty string.
 */
#include "services/records/unchanged_guard.h"

#include "services/records/schema.h"

namespace kel::records {

std::string unchanged_sql(const Layout& layout, int first, const std::function<std::string(int)>& parameter) {
  std::string sql;
  for (const FieldSpec& f : layout.fields) {
    sql += (sql.empty() ? "" : " AND ") + schema::quoted(f.name) + " = " + parameter(first++);
  }
  return sql;
}

}  // namespace kel::records

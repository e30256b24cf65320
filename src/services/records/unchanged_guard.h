// The condition under which a PUT or DELETE may touch a stored record: every field
// still holds the value it had when this program read it. A record another user
// changed or deleted meanwhile then matches no row, and the write is refused with
// 43 instead of overwriting their work.
#pragma once

#include <functional>
#include <string>

#include "services/records/indexed_file.h"

namespace kel::records {

// "F1" = p(first) AND "F2" = p(first + 1) ... over the fields in layout order.
std::string unchanged_sql(const Layout& layout, int first, const std::function<std::string(int)>& parameter);

}  // namespace kel::records

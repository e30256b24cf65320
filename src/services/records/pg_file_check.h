// The look inside a file's table on a PostgreSQL server that check_file()
// (file_check.h) takes: the server's own consistency (every index of the table
// valid and ready, checked by amcheck's bt_index_check when the server has that
// extension; the record count against the rows), and every stored key value against
// the value its record gives. It reads only, in one snapshot.
#pragma once

#include <functional>

#include "services/records/database_setting.h"
#include "services/records/file_check.h"

namespace kel::records {

FileCheck check_table(const Layout& layout, const DatabaseSetting& setting,
                      const std::function<void(int64_t)>& progress);

}  // namespace kel::records

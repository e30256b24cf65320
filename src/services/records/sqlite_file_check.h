// The look inside a SQLite file that check_file() (file_check.h) takes: SQLite's
// integrity check of the whole file, and every stored key value against the value
// its record gives, both in one read transaction on a connection of its own.
#pragma once

#include <functional>
#include <string>

#include "services/records/file_check.h"

namespace kel::records {

FileCheck check_sqlite_file(const Layout& layout, const std::string& path,
                            const std::function<void(int64_t)>& progress);

}  // namespace kel::records

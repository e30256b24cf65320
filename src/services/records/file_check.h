// A look inside a data file that the program's own operations never take: SQLite's
// integrity check of the whole file, and every stored key value compared with the
// value its record gives. It reads only, on a connection of its own, so it may run
// beside an open IndexedFile of the same file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/records/layout.h"

namespace kel::records {

struct FileCheck {
  // Empty when the file could not be read at all; else why not, in words.
  std::string failure;
  // SQLite's findings, one line each; empty for a sound file.
  std::vector<std::string> integrity;
  // Records whose stored value of a key differs from the value their fields give
  // (the key, in the layout's order, and the record number).
  struct KeyMismatch {
    KeyId key;
    int64_t record;
  };
  std::vector<KeyMismatch> keys;
};

// Checks the file at `path` against `layout`; with the data on a server
// (database_setting()), its table there, the server's own consistency in place of
// SQLite's integrity check (pg_file_check.h). `progress`, when given, is called with
// the number of records read so far, now and then.
FileCheck check_file(const Layout& layout, const std::string& path,
                     const std::function<void(int64_t)>& progress = {});

}  // namespace kel::records

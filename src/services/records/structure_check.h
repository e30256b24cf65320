// The structural check of a SQLite file opened to be read only, run on a thread and
// a connection of its own while the reads go on. A writer checks the structure
// before it changes anything (it must not build on a damaged b-tree); a reader need
// not wait for that: reading the whole file would cost more than most commands do,
// and SQLite already refuses every damaged page a read reaches. What it cannot see
// on the way (a page that lists fewer cells than it holds, a damaged index that a
// lookup reads as "no such record") the check finds, and a command that read the
// file asks for its verdict before it tells of success.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <thread>

namespace kel::records {

class StructureCheck {
 public:
  StructureCheck() = default;
  ~StructureCheck() { stop(); }
  StructureCheck(const StructureCheck&) = delete;
  StructureCheck& operator=(const StructureCheck&) = delete;

  // Starts the check of the file at `path` (a check running already is stopped).
  // A small file is checked at once, through `own` (the reads' connection): a
  // connection and a thread of its own would cost more than the check.
  void start(const std::string& path, sqlite3* own);
  // 0 when the file is sound, else the code (36 damaged, or the read error);
  // waits for the check. 0 when none was started.
  int verdict();
  // Ends a check that runs, without a verdict.
  void stop();

 private:
  std::thread thread_;
  // The check's connection, while it runs: the thread closes it as it ends, so
  // that unmapping a large file (16 ms for 145 MB) does not hold up the verdict.
  std::mutex closing_;
  sqlite3* db_ = nullptr;
  int code_ = 0;
};

}  // namespace kel::records

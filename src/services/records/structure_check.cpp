#include "services/records/structure_check.h"

#include <sys/stat.h>

#include "services/records/schema.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"
#include "services/records/thread_elsewhere.h"

namespace kel::records {

namespace {

// Up to this size a check takes about 0.25 ms, less than opening another
// connection to the file (which reads its schema) and starting a thread; in a
// short report it would be waited for at the end.
constexpr off_t kCheckedAtOnce = 128 * 1024;

}  // namespace

void StructureCheck::start(const std::string& path, sqlite3* own) {
  stop();
  code_ = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size <= kCheckedAtOnce) {
    code_ = schema::quick_check(own);
    return;
  }
  // Opened here, so that stop() can interrupt it from the first moment.
  int rc = open_reading_connection(path, db_);
  if (rc != SQLITE_OK) {
    code_ = sqlite_error(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  thread_ = start_elsewhere([this] {
    code_ = schema::quick_check(db_);
    std::lock_guard lock(closing_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
  });
}

int StructureCheck::verdict() {
  if (thread_.joinable()) thread_.join();
  return code_;
}

void StructureCheck::stop() {
  {
    std::lock_guard lock(closing_);
    if (db_) sqlite3_interrupt(db_);
  }
  verdict();
  code_ = 0;
}

}  // namespace kel::records

#include "services/records/structure_check.h"

#include "services/records/schema.h"
#include "services/records/sqlite_error.h"
#include "services/records/statement.h"

namespace kel::records {

void StructureCheck::start(const std::string& path) {
  stop();
  code_ = 0;
  // Opened here, so that stop() can interrupt it from the first moment.
  int rc = open_reading_connection(path, db_);
  if (rc != SQLITE_OK) {
    code_ = sqlite_error(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  thread_ = std::thread([this] { code_ = schema::quick_check(db_); });
}

int StructureCheck::verdict() {
  if (thread_.joinable()) thread_.join();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  return code_;
}

void StructureCheck::stop() {
  if (db_) sqlite3_interrupt(db_);
  verdict();
  code_ = 0;
}

}  // namespace kel::records

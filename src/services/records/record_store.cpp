#include "services/records/record_store.h"

#include "services/records/database_setting.h"
#include "services/records/postgres_store.h"
#include "services/records/sqlite_store.h"

namespace kel::records {
namespace {

bool g_reading_only = false;

}  // namespace

void open_for_reading_only() { g_reading_only = true; }
bool opening_for_reading_only() { return g_reading_only; }

std::unique_ptr<RecordStore> make_store(const Layout& layout, const std::string& path) {
  const DatabaseSetting& db = database_setting();
  if (db.connection.empty()) return make_sqlite_store(layout, path);
  return make_postgres_store(layout, db);
}

// A server's table is not the file at a path: REMOVE is of the file there, as
// without a server.
int remove_stored_file(const std::string& path) { return remove_sqlite_file(path); }

}  // namespace kel::records

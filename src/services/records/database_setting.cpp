#include "services/records/database_setting.h"

#include <cstdlib>

namespace kel::records {
namespace {

DatabaseSetting& setting() {
  static DatabaseSetting s = [] {
    DatabaseSetting from_environment;
    if (const char* c = std::getenv("KELVANOR_DATABASE")) from_environment.connection = c;
    if (const char* s = std::getenv("KELVANOR_SCHEMA"); s && *s) from_environment.schema = s;
    return from_environment;
  }();
  return s;
}

}  // namespace

const DatabaseSetting& database_setting() { return setting(); }

void use_database(const std::string& connection, const std::string& schema) {
  setting().connection = connection;
  if (!schema.empty()) setting().schema = schema;
}

}  // namespace kel::records

/*
 * Holds the process-wide choice of where the data lives and words the server's last message. The
 * environment is read once, at the first call that needs the setting; use_database then changes
 * that same object, so references handed out earlier see the new values.
 */
#include "services/records/database_setting.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

#include "services/records/error_state.h"
#include "services/records/pg_session.h"

namespace kel::records {
namespace {

DatabaseSetting& setting() {
  static DatabaseSetting s = [] {
    DatabaseSetting from_environment;
    if (const char* c = std::getenv("KELVANOR_DATABASE")) from_environment.connection = c;
    // An empty KELVANOR_SCHEMA counts as unset and leaves the default.
    if (const char* schema = std::getenv("KELVANOR_SCHEMA"); schema && *schema) from_environment.schema = schema;
    return from_environment;
  }();
  return s;
}

}  // namespace

const DatabaseSetting& database_setting() { return setting(); }

void use_database(const std::string& connection, const std::string& schema) {
  setting().connection = connection;
  // An empty schema keeps the one already set.
  if (!schema.empty()) setting().schema = schema;
}

std::string server_message() {
  if (setting().connection.empty()) return "";
  std::string message = PgSession::of(setting().connection).message();
  // Without a line break find gives npos, and substr keeps the whole message.
  message = message.substr(0, message.find('\n'));
  return message;
}

std::string error_in_words() {
  std::string text = error();
  if (std::string server = server_message(); !text.empty() && !server.empty()) text += " (" + server + ")";
  return text;
}

bool connection_holds_password(const std::string& connection) {
  // A string libpq can't parse gives null: the loop is skipped and the answer is false.
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), nullptr);
  bool holds = false;
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    holds |= std::strcmp(o->keyword, "password") == 0 && o->val && *o->val;
  }
  PQconninfoFree(options);
  return holds;
}

}  // namespace kel::records

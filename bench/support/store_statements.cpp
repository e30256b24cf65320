#include "support/store_statements.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kel::bench {
namespace {

// Map nodes stay where they are: each connection's trace keeps a pointer to the
// runs of its file.
StatementTally g_tally;

void tally(const char* sql, StatementRuns& runs) {
  while (std::isspace(static_cast<unsigned char>(*sql))) ++sql;
  auto is = [sql](const char* word) {
    const size_t n = std::strlen(word);
    return strncasecmp(sql, word, n) == 0 && !std::isalpha(static_cast<unsigned char>(sql[n]));
  };
  if (is("SELECT") || is("WITH")) {
    ++runs.reads;
  } else if (is("INSERT") || is("UPDATE") || is("DELETE") || is("REPLACE")) {
    ++runs.writes;
  } else if (is("BEGIN") || is("COMMIT") || is("END") || is("ROLLBACK") || is("SAVEPOINT") || is("RELEASE")) {
    ++runs.transactions;
  }
  // Else a PRAGMA or a schema statement, or "-- TRIGGER name": a trigger's program
  // runs as part of the statement already counted.
}

int on_statement(unsigned type, void* runs, void*, void* sql) {
  if (type == SQLITE_TRACE_STMT) tally(static_cast<const char*>(sql), *static_cast<StatementRuns*>(runs));
  return 0;
}

int on_open(sqlite3* db, const char**, const sqlite3_api_routines*) {
  const char* path = sqlite3_db_filename(db, "main");
  const std::string name = path && *path ? std::filesystem::path(path).filename().string() : "(memory)";
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, on_statement, &g_tally[name]);
  return SQLITE_OK;
}

}  // namespace

void count_store_statements() {
  // SQLite takes its extensions' entry points in this generic form.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&on_open));
}

StatementTally store_statements() { return g_tally; }

StatementTally statements_between(const StatementTally& earlier, const StatementTally& later) {
  StatementTally out = later;
  for (const auto& [file, runs] : earlier) {
    StatementRuns& o = out[file];
    o.reads -= runs.reads;
    o.writes -= runs.writes;
    o.transactions -= runs.transactions;
  }
  return out;
}

void add_statements(StatementTally& into, const StatementTally& more) {
  for (const auto& [file, runs] : more) {
    StatementRuns& i = into[file];
    i.reads += runs.reads;
    i.writes += runs.writes;
    i.transactions += runs.transactions;
  }
}

void report_statements(benchmark::State& state, const StatementTally& tally) {
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  for (const auto& [file, runs] : tally) {
    for (auto [kind, count] :
         {std::pair{".reads", runs.reads}, {".writes", runs.writes}, {".transactions", runs.transactions}}) {
      if (count != 0) state.counters[file + kind] = double(count) / n;
    }
  }
}

}  // namespace kel::bench

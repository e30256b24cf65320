// What the record services ask of SQLite, as SQLite itself tells it: the statements
// run on each data file, by kind. The services keep no count of their own reads, and
// a benchmark must not change them to get one, so the count is taken underneath:
// every connection opened after count_store_statements() is traced (an automatic
// extension of SQLite), and each statement that begins running is tallied against
// the file the connection is on. Statements given whole to sqlite3_exec (BEGIN
// IMMEDIATE, COMMIT) are counted too; a trigger's program counts with the statement
// that fired it. The tally costs one call per statement run, a few nanoseconds
// beside the microseconds a statement takes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

namespace kel::bench {

struct StatementRuns {
  int64_t reads = 0;         // SELECT
  int64_t writes = 0;        // INSERT, UPDATE, DELETE, REPLACE
  int64_t transactions = 0;  // BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE
};

// By file name (its last component; "(memory)" for a database in memory).
using StatementTally = std::map<std::string, StatementRuns>;

// From now on every SQLite connection this process opens is counted; connections
// already open are not. Calling it again changes nothing.
void count_store_statements();

// Every statement run counted so far.
StatementTally store_statements();

// What `later` counted beyond `earlier`.
StatementTally statements_between(const StatementTally& earlier, const StatementTally& later);
// Adds `more` into `into`.
void add_statements(StatementTally& into, const StatementTally& more);

// The tally as counters of `state`, per iteration: "<file>.reads", ".writes" and
// ".transactions", for each kind some statement of that file was run of.
void report_statements(benchmark::State& state, const StatementTally& tally);

}  // namespace kel::bench

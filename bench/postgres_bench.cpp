// The record services on the local PostgreSQL server beside the same work on the
// SQLite files and beside psql running the same queries, in one run, over a data
// set of KELVANOR_BENCH_RECORDS installations (10^6 by default): a keyed scan of
// the installations, GET by key, the software listing, and a browse-table move
// (PgDn, PgDn, PgUp, PgUp in the software table). The server is the one named by
// KELVANOR_BENCH_DATABASE or KELVANOR_TEST_DATABASE (scripts/with-test-server
// build/postgres_bench); the data set is migrated into schema bench_<records> on
// first use. Goals: the scan and the listing within 2x of SQLite, a browse move
// under 1 ms, none slower than psql.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/migrate.h"
#include "data/globals.h"
#include "data/records.h"
#include "maintenance/browse_tables.h"
#include "reports/listings.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/screen/keys.h"
#include "support/child_process.h"
#include "support/dataset.h"
#include "support/table_keys.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;
using records::IndexedFile;

enum Store { kFiles = 0, kServer = 1 };

std::string server() {
  for (const char* name : {"KELVANOR_BENCH_DATABASE", "KELVANOR_TEST_DATABASE"}) {
    if (const char* v = std::getenv(name)) return v;
  }
  return "";
}

std::string schema() { return "bench_" + std::to_string(bench_records()); }

std::vector<IndexedFile*> all_files() {
  return {&data::cat_file(), &data::pub_file(), &data::reg_file(), &data::use_file(), &data::sbs_file()};
}

bool open_all() {
  for (IndexedFile* f : all_files()) {
    f->open();
    if (records::errorcode() != 0) return false;
  }
  return true;
}

// The five files of `store` open, in the data set's directory; the data set is on
// the server from the first run on.
bool use(Store store, benchmark::State& state) {
  static int current = -1;
  if (current == store) return true;
  if (server().empty()) {
    state.SkipWithError("no server: set KELVANOR_BENCH_DATABASE or run under scripts/with-test-server");
    return false;
  }
  data::close_all_files();
  fs::current_path(dataset_dir(shape_for_installations(bench_records())));
  records::use_database("");
  if (!open_all()) return state.SkipWithError(records::error().c_str()), false;
  if (store == kServer) {
    records::use_database(server(), schema());
    IndexedFile probe(data::sbs_file().layout(), &data::SBS);
    probe.open();
    bool there = records::errorcode() == 0 && probe.records() == data::sbs_file().records();
    probe.close();
    if (!there && cli::migrate_to(server(), schema()) != 0) return state.SkipWithError("migrate failed"), false;
    data::close_all_files();
    if (!open_all()) return state.SkipWithError(records::error().c_str()), false;
  }
  current = store;
  return true;
}

const char* store_name(int64_t store) { return store == kServer ? "PostgreSQL" : "SQLite"; }

void BM_KeyedScanOfInstallations(benchmark::State& state) {
  if (!use(Store(state.range(0)), state)) return;
  int64_t read = 0;
  for (auto _ : state) {
    data::sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
    while (!data::sbs_file().eof()) {
      data::sbs_file().next();
      ++read;
    }
  }
  state.SetLabel(store_name(state.range(0)));
  state.counters["records"] = double(read) / double(state.iterations());
}
BENCHMARK(BM_KeyedScanOfInstallations)->Arg(kFiles)->Arg(kServer)->Unit(benchmark::kMillisecond)->Iterations(3);

// Installation keys picked at random, the same for both stores.
const std::vector<data::SbsRecord>& sample() {
  static std::vector<data::SbsRecord> s;
  if (s.empty()) {
    std::mt19937_64 rng(5);
    const int64_t n = data::sbs_file().records();
    for (int i = 0; i < 4096; ++i) {
      data::sbs_file().get_by_number(1 + int64_t(rng() % uint64_t(n)));
      if (records::errorcode() == 0) s.push_back(data::SBS);
    }
  }
  return s;
}

void BM_GetByKey(benchmark::State& state) {
  if (!use(kFiles, state)) return;
  const auto keys = sample();
  if (!use(Store(state.range(0)), state)) return;
  size_t i = 0;
  for (auto _ : state) {
    data::SBS = keys[i++ % keys.size()];
    data::sbs_file().get(data::SBS_KEY::BY_SOFTWARE);
  }
  if (records::errorcode() != 0) state.SkipWithError(records::error().c_str());
  state.SetLabel(store_name(state.range(0)));
}
BENCHMARK(BM_GetByKey)->Arg(kFiles)->Arg(kServer)->Unit(benchmark::kMicrosecond);

void BM_SoftwareListing(benchmark::State& state) {
  if (!use(Store(state.range(0)), state)) return;
  const fs::path out = fs::temp_directory_path() / "kelvanor-pg-bench-listing";
  fs::create_directories(out);
  const fs::path data_dir = fs::current_path();
  for (auto _ : state) {
    fs::current_path(out);
    data::REPORT_DEVICE = "LISTING.TXT";
    reports::produce_report(reports::swregl_report(), false);
    fs::current_path(data_dir);
  }
  state.SetLabel(store_name(state.range(0)));
}
BENCHMARK(BM_SoftwareListing)->Arg(kFiles)->Arg(kServer)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BrowseMove(benchmark::State& state) {
  if (!use(Store(state.range(0)), state)) return;
  data::reg_file().get_by_number(data::reg_file().records() / 2);
  data::ACTION_CODE = 4;
  run_table_on_keys(state, maintenance::SWREGT, {}, {key::PgDn, key::PgDn, key::PgUp, key::PgUp});
  state.SetLabel(store_name(state.range(0)));
}
BENCHMARK(BM_BrowseMove)->Arg(kFiles)->Arg(kServer)->Unit(benchmark::kMicrosecond);

// ---- psql doing the same queries ----

std::string table(const char* prefix) { return schema() + ".\"" + prefix + "\""; }

// psql runs `script` (one or more statements) with its output thrown away; the
// time of one run, divided by `per` statements.
void run_psql(benchmark::State& state, const std::string& script, int per) {
  if (!use(kServer, state)) return;
  const std::string file = (fs::temp_directory_path() / "kelvanor-pg-bench.sql").string();
  std::ofstream(file) << script;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (run_program({"psql", "-X", "-q", "-At", "-d", server(), "-f", file}, "/dev/null", "/dev/null") != 0) {
      state.SkipWithError("psql failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / per);
  }
  state.SetLabel("psql");
}

void BM_Psql_KeyedScanOfInstallations(benchmark::State& state) {
  run_psql(state, "SELECT * FROM " + table("SBS") + " ORDER BY \"BY_SOFTWARE\";\n", 1);
}
BENCHMARK(BM_Psql_KeyedScanOfInstallations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Hex of a key value, as a bytea literal.
std::string bytea(const std::string& v) {
  static const char* hex = "0123456789abcdef";
  std::string out = "'\\x";
  for (unsigned char c : v) out += {hex[c >> 4], hex[c & 15]};
  return out + "'";
}

void BM_Psql_GetByKey(benchmark::State& state) {
  if (!use(kFiles, state)) return;
  std::string script = "PREPARE get(bytea) AS SELECT * FROM " + table("SBS") + " WHERE \"BY_SOFTWARE\" = $1;\n";
  const auto& keys = sample();
  for (size_t i = 0; i < 1000; ++i) {
    data::SBS = keys[i % keys.size()];
    script += "EXECUTE get(" + bytea(data::sbs_file().key_value(data::SBS_KEY::BY_SOFTWARE)) + ");\n";
  }
  run_psql(state, script, 1000);
}
BENCHMARK(BM_Psql_GetByKey)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_Psql_SoftwareListing(benchmark::State& state) {
  run_psql(state,
           "SELECT r.*, c.\"DESCRIPTION\", p.\"FULLNAME\" FROM " + table("REG") + " r LEFT JOIN " + table("CAT") +
               " c ON c.\"BY_CATEGORY\" = convert_to(rpad(upper(r.\"CATEGORY\"), 2), 'UTF8') LEFT JOIN " +
               table("PUB") + " p ON p.\"BY_NICKNAME\" = r.\"BY_AUTHOR\" ORDER BY r.\"BY_NICKNAME\";\n",
           1);
}
BENCHMARK(BM_Psql_SoftwareListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A browse move: the next page of the software table after a package, 13 rows.
void BM_Psql_BrowseMove(benchmark::State& state) {
  std::string script = "PREPARE page(bytea) AS SELECT * FROM " + table("REG") +
                       " WHERE \"BY_NICKNAME\" > $1 ORDER BY \"BY_NICKNAME\" LIMIT 13;\n";
  for (int i = 0; i < 1000; ++i) script += "EXECUTE page('\\x" + std::string(i % 2 ? "4d" : "50") + "');\n";
  run_psql(state, script, 1000);
}
BENCHMARK(BM_Psql_BrowseMove)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

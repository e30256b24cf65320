// The record services on the local PostgreSQL server beside the same work on the
// SQLite files and beside psql running the same queries, in one run, over a data
// set of KELVANOR_BENCH_RECORDS installations (10^6 by default): a keyed scan of
// the installations, GET by key, the software listing, and a browse-table move
// (PgDn, PgDn, PgUp, PgUp in the software table). The server is the one named by
// KELVANOR_BENCH_DATABASE or KELVANOR_TEST_DATABASE (scripts/with-test-server
// build/postgres_bench); the data set is migrated into schema bench_<records> on
// first use. psql's side is the time of its queries alone: its start and
// connection, the same with or without them, are left out (run_psql). Goals: the
// scan and the listing within 2x of SQLite, a browse move under 1 ms, none slower
// than psql. The reports as whole processes beside psql: postgres_report_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// psql runs `setup` then `work` (`per` statements) with its output thrown away.
// The time of the queries alone: each iteration runs one psql session with the
// work and one without it (the same start, connection and setup), in turn, and
// takes the difference, divided by `per`.
void run_psql(benchmark::State& state, const std::string& setup, const std::string& work, int per) {
  if (!use(kServer, state)) return;
  const fs::path dir = fs::temp_directory_path();
  const std::string with = (dir / "kelvanor-pg-bench.sql").string(), without = (dir / "kelvanor-pg-bench-0.sql").string();
  std::ofstream(with) << setup << work;
  std::ofstream(without) << setup;
  auto seconds = [&](const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = run_program({"psql", "-X", "-q", "-At", "-d", server(), "-f", file}, "/dev/null", "/dev/null");
    return rc == 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1.0;
  };
  bool first = true;
  for (auto _ : state) {
    const double a = seconds(first ? with : without), b = seconds(first ? without : with);
    if (a < 0 || b < 0) {
      state.SkipWithError("psql failed");
      break;
    }
    state.SetIterationTime(std::max(0.0, first ? a - b : b - a) / per);
    first = !first;
  }
  state.SetLabel("psql, start and connection left out");
}

void BM_Psql_KeyedScanOfInstallations(benchmark::State& state) {
  run_psql(state, "", "SELECT * FROM " + table("SBS") + " ORDER BY \"BY_SOFTWARE\";\n", 1);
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
  const std::string setup = "PREPARE get(bytea) AS SELECT * FROM " + table("SBS") + " WHERE \"BY_SOFTWARE\" = $1;\n";
  std::string gets;
  const auto& keys = sample();
  for (size_t i = 0; i < 1000; ++i) {
    data::SBS = keys[i % keys.size()];
    gets += "EXECUTE get(" + bytea(data::sbs_file().key_value(data::SBS_KEY::BY_SOFTWARE)) + ");\n";
  }
  run_psql(state, setup, gets, 1000);
}
BENCHMARK(BM_Psql_GetByKey)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_Psql_SoftwareListing(benchmark::State& state) {
  run_psql(state, "",
           "SELECT r.*, c.\"DESCRIPTION\", p.\"FULLNAME\" FROM " + table("REG") + " r LEFT JOIN " + table("CAT") +
               " c ON c.\"BY_CATEGORY\" = convert_to(rpad(upper(r.\"CATEGORY\"), 2), 'UTF8') LEFT JOIN " +
               table("PUB") + " p ON p.\"BY_NICKNAME\" = r.\"BY_AUTHOR\" ORDER BY r.\"BY_NICKNAME\";\n",
           1);
}
BENCHMARK(BM_Psql_SoftwareListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A browse move: the next page of the software table after a package, 13 rows.
void BM_Psql_BrowseMove(benchmark::State& state) {
  const std::string setup = "PREPARE page(bytea) AS SELECT * FROM " + table("REG") +
                            " WHERE \"BY_NICKNAME\" > $1 ORDER BY \"BY_NICKNAME\" LIMIT 13;\n";
  std::string pages;
  for (int i = 0; i < 1000; ++i) pages += "EXECUTE page('\\x" + std::string(i % 2 ? "4d" : "50") + "');\n";
  run_psql(state, setup, pages, 1000);
}
BENCHMARK(BM_Psql_BrowseMove)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

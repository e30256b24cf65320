// The publisher browse table over a publisher file of KELVANOR_BENCH_RECORDS
// records (10^6 by default), through the headless terminal: opening at a record,
// PgDn and PgUp, scrolling one record, and a typed search. Each reports its time
// and, as counters, the records the table read per step: by key (NEXT, PREVIOUS)
// and by record pointer (the highlighted record). Goals: each step reads at most
// one page (13 records) by key plus the highlighted record by pointer, and takes
// well under a millisecond at 10^6.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "maintenance/browse_table.h"
#include "maintenance/browse_tables.h"
#include "services/records/error_state.h"
#include "services/screen/keys.h"
#include "services/screen/terminal.h"
#include "support/dataset.h"
#include "support/table_keys.h"

namespace kel::bench {
namespace {

using data::pub_file;

// A publisher file of `n` records with a token rest of the data set, made once and
// kept in the temporary directory.
std::string publisher_dataset(int64_t n) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kelvanor-browse-bench-" + std::to_string(n));
  const fs::path done = dir / "complete";
  if (!fs::exists(done)) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_dataset(DatasetShape{10, n, 8, 20, 1}, dir.string());
    std::ofstream(done) << "made by bench/browse_bench.cpp\n";
  }
  return dir.string();
}

void open_dataset() {
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::current_path(publisher_dataset(bench_records()));
  pub_file().open();
}

// Reads publisher record `n` so that the table opens there.
void read_publisher(int64_t n) {
  pub_file().get_by_number(n);
  if (records::errorcode() != 0) std::abort();
}

// The table opened at `start` (outside the timing) and kept open on the keys, one
// key per iteration.
void run_on_keys(benchmark::State& state, int64_t start, std::vector<int> first, std::vector<int> cycle) {
  read_publisher(start);
  data::ACTION_CODE = 4;
  run_table_on_keys(state, maintenance::SWPUBT, std::move(first), std::move(cycle));
}

void BM_OpenAtARecord(benchmark::State& state) {
  open_dataset();
  screen::use_headless();  // an empty script: the table returns at its first wait
  std::mt19937_64 rng(7);
  const int64_t n = pub_file().records();
  maintenance::reset_browse_reads();
  for (auto _ : state) {
    read_publisher(1 + int64_t(rng() % uint64_t(n)));
    data::ACTION_CODE = 4;
    try {
      maintenance::SWPUBT();
    } catch (const screen::ScriptExhausted&) {
    }
  }
  report_browse_reads(state);
}
BENCHMARK(BM_OpenAtARecord)->Unit(benchmark::kMicrosecond);

void BM_PageDownAndUp(benchmark::State& state) {
  open_dataset();
  run_on_keys(state, pub_file().records() / 2, {}, {key::PgDn, key::PgDn, key::PgUp, key::PgUp});
}
BENCHMARK(BM_PageDownAndUp)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneRecord(benchmark::State& state) {
  // The bar stays on row 1, so every Up scrolls back one record.
  open_dataset();
  run_on_keys(state, pub_file().records() / 2, {}, {key::Up});
}
BENCHMARK(BM_ScrollOneRecord)->Unit(benchmark::kMicrosecond);

void BM_TypedSearch(benchmark::State& state) {
  // After the first letter every key changes the search text: one search each.
  open_dataset();
  run_on_keys(state, 1, {'M'}, {'I', key::Backspace, 'A', key::Backspace});
}
BENCHMARK(BM_TypedSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

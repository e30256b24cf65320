// The installation table of one package installed on 10^4 systems, in an
// installation file of KELVANOR_BENCH_RECORDS installations (10^6 by default):
// opening it, PgDn and PgUp, and a typed search, each row joined with its system's
// description. Each reports its time and, as counters, the records read per step:
// installations by key and by pointer, and joined system/user records. Goals: under
// 100 us a step; a page move reads at most 8 installations and their 8 joined
// records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "data/globals.h"
#include "data/records.h"
#include "maintenance/browse_table.h"
#include "maintenance/installation_tables.h"
#include "services/records/error_state.h"
#include "services/screen/keys.h"
#include "services/screen/terminal.h"
#include "support/dataset.h"
#include "support/table_keys.h"

namespace kel::bench {
namespace {

// Opens the data set with the big package, and puts that package in REG.
void open_dataset() {
  static Str<8> big;
  if (big.blank()) {
    const DatasetShape shape = shape_with_big_package(bench_records());
    std::filesystem::current_path(dataset_dir(shape));
    for (records::IndexedFile* f : {&data::reg_file(), &data::use_file(), &data::sbs_file()}) {
      f->open();
      if (records::errorcode() != 0) std::abort();
    }
    // Found by name: the upkeep benchmark shares this data set, and what it puts
    // back takes new record numbers.
    big = package_nickname(shape, 0);
  }
  data::REG.NICKNAME = big.view();
  data::ACTION_CODE = 2;
}

void BM_OpenTheTable(benchmark::State& state) {
  open_dataset();
  screen::use_headless();  // an empty script: the table returns at its first wait
  maintenance::reset_browse_reads();
  for (auto _ : state) {
    try {
      maintenance::SWSBST2();
    } catch (const screen::ScriptExhausted&) {
    }
  }
  report_browse_reads(state);
}
BENCHMARK(BM_OpenTheTable)->Unit(benchmark::kMicrosecond);

void BM_PageDownAndUp(benchmark::State& state) {
  open_dataset();
  run_table_on_keys(state, maintenance::SWSBST2, {key::PgDn, key::PgDn},
                    {key::PgDn, key::PgDn, key::PgUp, key::PgUp});
}
BENCHMARK(BM_PageDownAndUp)->Unit(benchmark::kMicrosecond);

void BM_TypedSearch(benchmark::State& state) {
  // After the first two letters every key changes the search text: one search each.
  open_dataset();
  run_table_on_keys(state, maintenance::SWSBST2, {'P', 'C'}, {'M', key::Backspace, 'T', key::Backspace});
}
BENCHMARK(BM_TypedSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

// The software form's write step and its cycle, in an installation file of
// KELVANOR_BENCH_RECORDS installations (10^6 by default) where package 0 is on
// 10,000 systems: renaming that package with its installations, deleting it with
// them, and one pass of the form's cycle (the screen values taken back, the
// category and the publisher read for their slots). Goals: the rename and the
// delete under 1 s, a pass under 100 us. Each also shows, per iteration, the
// statements it ran on each file (store_statements.h): what it really reads and
// writes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "maintenance/software_forms.h"
#include "maintenance/upkeep.h"
#include "services/records/error_state.h"
#include "services/screen/terminal.h"
#include "support/dataset.h"
#include "support/store_statements.h"
#include "support/table_keys.h"

namespace kel::bench {
namespace {

using data::REG;
using data::SBS;

const maintenance::Upkeep kUpkeep{data::software_owner(), "Updating Software by System Records",
                                  "Deleting Software by System Records"};

void check() {
  if (records::errorcode() != 0) std::abort();
}

// The systems the big package is on: 10,000, or every system of a smaller set.
int64_t g_big_installs = 0;

// Opens the files; returns the nickname of the package on g_big_installs systems.
Str<8> open_dataset() {
  static Str<8> big;
  if (big.blank()) {
    const DatasetShape shape = shape_with_big_package(bench_records());
    g_big_installs = shape.first_package_installs;
    std::filesystem::current_path(dataset_dir(shape));
    count_store_statements();
    for (records::IndexedFile* f : {&data::cat_file(), &data::pub_file(), &data::reg_file(), &data::sbs_file()}) {
      f->open();
      check();
    }
    // Found by name: the runs before put back what they deleted, under new record numbers.
    big = package_nickname(shape, 0);
  }
  screen::use_headless();
  return big;
}

// The package of that nickname into REG.
void read_package(std::string_view nickname) {
  REG.NICKNAME = nickname;
  data::reg_file().get(data::REG_KEY::BY_NICKNAME);
  check();
}

// The change of the package from one nickname to the other, as the form writes it.
void rename(std::string_view from, std::string_view to) {
  read_package(from);
  const Str<8> old_id = REG.NICKNAME;
  REG.NICKNAME = to;
  data::ACTION_CODE = 2;
  maintenance::write_with_installations(kUpkeep, old_id.view());
  check();
}

void BM_RenameAPackageWith10000Installations(benchmark::State& state) {
  const Str<8> big = open_dataset();
  const Str<8> other("ZZBENCH");
  bool renamed = false;
  const StatementTally before = store_statements();
  for (auto _ : state) {
    renamed ? rename(other.view(), big.view()) : rename(big.view(), other.view());
    renamed = !renamed;
  }
  report_statements(state, statements_between(before, store_statements()));
  if (renamed) rename(other.view(), big.view());
  state.counters["installations"] = double(g_big_installs);
}
BENCHMARK(BM_RenameAPackageWith10000Installations)->Unit(benchmark::kMillisecond);

void BM_DeleteAPackageWith10000Installations(benchmark::State& state) {
  const Str<8> big = open_dataset();
  read_package(big.view());
  const data::RegRecord package = REG;
  std::vector<data::SbsRecord> installed;
  SBS.SOFTWARE = big.view();
  SBS.SYSTEMID.clear();
  data::sbs_file().set_value(data::SBS_KEY::BY_SOFTWARE);
  for (data::sbs_file().next(); records::errorcode() == 0 && SBS.SOFTWARE.view() == big.view();
       data::sbs_file().next())
    installed.push_back(SBS);
  auto put_back = [&] {
    REG = package;
    data::reg_file().add();
    check();
    data::sbs_file().begin_writes();
    for (const data::SbsRecord& r : installed) {
      SBS = r;
      data::sbs_file().add();
      check();
    }
    data::sbs_file().end_writes(true);
    check();
  };
  StatementTally deleting;  // the put-backs left out
  StatementTally before = store_statements();
  for (auto _ : state) {
    read_package(big.view());
    data::ACTION_CODE = 3;
    maintenance::write_with_installations(kUpkeep, big.view());
    check();
    state.PauseTiming();
    add_statements(deleting, statements_between(before, store_statements()));
    put_back();
    before = store_statements();
    state.ResumeTiming();
  }
  report_statements(state, deleting);
  state.counters["installations"] = double(installed.size());
}
BENCHMARK(BM_DeleteAPackageWith10000Installations)->Unit(benchmark::kMillisecond);

void BM_OnePassOfTheSoftwareFormsCycle(benchmark::State& state) {
  // An inquiry at its end field: every stray key is refused with a beep, and the
  // next pass refreshes the slots again.
  const Str<8> big = open_dataset();
  read_package(big.view());
  data::ACTION_CODE = 5;
  const StatementTally before = store_statements();
  run_on_keys(state, maintenance::SWREGE, {}, {'x'});
  report_statements(state, statements_between(before, store_statements()));
}
BENCHMARK(BM_OnePassOfTheSoftwareFormsCycle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

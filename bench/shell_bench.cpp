// Start-up as the user waits for it: from the root procedure to the main menu
// waiting for its first key, with the five files opened (created on a first run).
// Goal: the menu is up in well under a tenth of a second with 10^6 installations.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/records.h"
#include "services/screen/terminal.h"
#include "shell/main_menu.h"
#include "support/dataset.h"

namespace kel::bench {
namespace {

// One start of the program up to its first wait for a key.
void start_to_menu() {
  data::close_all_files();
  screen::use_headless();
  try {
    shell::KELVANOR();
  } catch (const screen::ScriptExhausted&) {
    // the menu is waiting: the start is complete
  }
}

void BM_FirstRunInAnEmptyDirectory(benchmark::State& state) {
  char pattern[] = "/tmp/kel_shell_bench_XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (auto _ : state) {
    state.PauseTiming();
    data::close_all_files();
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      std::filesystem::remove(entry.path());
    state.ResumeTiming();
    start_to_menu();
  }
  data::close_all_files();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstRunInAnEmptyDirectory)->Unit(benchmark::kMillisecond);

void BM_StartWithAFullDataSet(benchmark::State& state) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dataset_dir(shape_for_installations(bench_records())));
  for (auto _ : state) start_to_menu();
  data::close_all_files();
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_StartWithAFullDataSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

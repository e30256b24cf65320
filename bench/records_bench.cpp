// The record file services at scale: the installation file holds
// KELVANOR_BENCH_RECORDS records (10^6 by default), the other four files the rest
// of a data set of that size. Goals at 10^6: OPEN of all five under 50 ms, GET by
// key under 10 us, NEXT under 2 us, RECORDS independent of size, a full keyed scan
// no slower than the sqlite3 shell's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "data/records.h"
#include "services/records/error_state.h"
#include "support/dataset.h"

namespace kel::bench {
namespace {

using data::SBS;
using data::sbs_file;
using records::IndexedFile;

std::vector<IndexedFile*> all_files() {
  return {&data::cat_file(), &data::pub_file(), &data::reg_file(), &data::use_file(), &data::sbs_file()};
}

void require_ok(benchmark::State& state, const char* what) {
  if (records::errorcode() != 0) state.SkipWithError((std::string(what) + ": " + records::error()).c_str());
}

// The data set, made once and entered; the five files open.
void open_dataset() {
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::current_path(dataset_dir(shape_for_installations(bench_records())));
  for (IndexedFile* f : all_files()) f->open();
}

// Installation records picked at random, to look up by key.
const std::vector<data::SbsRecord>& sample() {
  static std::vector<data::SbsRecord> s = [] {
    open_dataset();
    std::vector<data::SbsRecord> out;
    std::mt19937_64 rng(5);
    int64_t n = sbs_file().records();
    for (int i = 0; i < 4096; ++i) {
      sbs_file().get_by_number(1 + int64_t(rng() % uint64_t(n)));
      out.push_back(SBS);
    }
    return out;
  }();
  return s;
}

void BM_OpenAllFive(benchmark::State& state) {
  open_dataset();
  for (auto _ : state) {
    state.PauseTiming();
    for (IndexedFile* f : all_files()) f->close();
    state.ResumeTiming();
    for (IndexedFile* f : all_files()) f->open();
  }
  require_ok(state, "open");
}
BENCHMARK(BM_OpenAllFive)->Unit(benchmark::kMillisecond);

void BM_GetByKey(benchmark::State& state) {
  const auto& keys = sample();
  size_t i = 0;
  for (auto _ : state) {
    SBS = keys[i++ % keys.size()];
    sbs_file().get(data::SBS_KEY::BY_SOFTWARE);
  }
  require_ok(state, "get");
}
BENCHMARK(BM_GetByKey)->Unit(benchmark::kMicrosecond);

void BM_GetByNumber(benchmark::State& state) {
  open_dataset();
  std::mt19937_64 rng(9);
  auto n = uint64_t(sbs_file().records());
  for (auto _ : state) sbs_file().get_by_number(1 + int64_t(rng() % n));
  require_ok(state, "get by number");
}
BENCHMARK(BM_GetByNumber)->Unit(benchmark::kMicrosecond);

void BM_Next(benchmark::State& state) {
  open_dataset();
  sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
  for (auto _ : state) {
    sbs_file().next();
    if (records::errorcode() != 0) sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
  }
}
BENCHMARK(BM_Next)->Unit(benchmark::kMicrosecond);

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same scan by the sqlite3 shell, best of three, in seconds (0 without a shell).
double shell_scan_seconds() {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return 0;
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system("sqlite3 SWSBS010.DAT 'SELECT SOFTWARE, SYSTEMID FROM SBS ORDER BY BY_SOFTWARE' > /dev/null");
    if (rc != 0) return 0;
    best = std::min(best, seconds_since(start));
  }
  return best;
}

void BM_FullScanBySoftware(benchmark::State& state) {
  open_dataset();
  int64_t read = 0;
  double best = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
    while (!sbs_file().eof()) {
      sbs_file().next();
      ++read;
    }
    best = std::min(best, seconds_since(start));
  }
  state.SetItemsProcessed(read);
  double shell = shell_scan_seconds();
  if (shell > 0) {
    state.counters["shell_ms"] = shell * 1000;
    state.counters["ours_vs_shell"] = best / shell;
    std::fprintf(stderr, "full scan of SBS:BY_SOFTWARE: ours %.1f ms, sqlite3 shell %.1f ms, ratio %.2f\n",
                 best * 1000, shell * 1000, best / shell);
  }
}
BENCHMARK(BM_FullScanBySoftware)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Add(benchmark::State& state) {
  open_dataset();
  std::vector<int64_t> added;
  for (auto _ : state) {
    SBS.SOFTWARE = "~ADD";
    SBS.SYSTEMID = std::to_string(added.size());
    sbs_file().add();
    added.push_back(sbs_file().pointer());
  }
  require_ok(state, "add");
  for (int64_t n : added) {  // the data set stays as it was
    sbs_file().get_by_number(n);
    sbs_file().erase();
  }
}
BENCHMARK(BM_Add)->Unit(benchmark::kMicrosecond);

void BM_PutWithKeyChange(benchmark::State& state) {
  data::SbsRecord original = sample()[0];
  SBS = original;
  sbs_file().get(data::SBS_KEY::BY_SOFTWARE);
  bool moved = false;
  for (auto _ : state) {
    SBS.SYSTEMID = moved ? original.SYSTEMID.view() : "~MOVED";
    sbs_file().put();
    moved = !moved;
  }
  require_ok(state, "put");
  if (moved) {
    SBS.SYSTEMID = original.SYSTEMID;
    sbs_file().put();
  }
}
BENCHMARK(BM_PutWithKeyChange)->Unit(benchmark::kMicrosecond);

void BM_Records(benchmark::State& state) {
  open_dataset();
  int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = sbs_file().records());
  state.counters["records"] = double(n);
}
BENCHMARK(BM_Records)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

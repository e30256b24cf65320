// The record file services at scale: the installation file holds
// KELVANOR_BENCH_RECORDS records (10^6 by default), the other four files the rest
// of a data set of that size.
//   in-process/...  the services' calls one by one, in this process, the files open
//                   (Google Benchmark). Goals at 10^6: OPEN of all five under 50 ms,
//                   GET by key under 10 us, NEXT under 2 us, RECORDS independent of
//                   size.
//   keyed walk      the whole installation file in key order, as two whole
//                   processes run side by side (support/paired.h: alternating order,
//                   medians of KELVANOR_BENCH_ROUNDS rounds, 5 by default): ours is
//                   bench_side run with kWalkArgument, which opens the file and
//                   reads it by NEXT in the order of BY_SOFTWARE, writing each
//                   record's fields as the shell writes a row; the shell selects the
//                   same columns in the same order. The two outputs must be the same
//                   bytes. Goal: ours/sqlite3 <= 1 (wall time).
// (kelvanor export would not do for ours: it reads the file the way that costs the
// store least, not by NEXT, and formats CSV.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "services/records/error_state.h"
#include "services/records/record_store.h"
#include "support/dataset.h"
#include "support/paired.h"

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
BENCHMARK(BM_OpenAllFive)->Name("in-process/OpenAllFive")->Unit(benchmark::kMillisecond);

void BM_GetByKey(benchmark::State& state) {
  const auto& keys = sample();
  size_t i = 0;
  for (auto _ : state) {
    SBS = keys[i++ % keys.size()];
    sbs_file().get(data::SBS_KEY::BY_SOFTWARE);
  }
  require_ok(state, "get");
}
BENCHMARK(BM_GetByKey)->Name("in-process/GetByKey")->Unit(benchmark::kMicrosecond);

void BM_GetByNumber(benchmark::State& state) {
  open_dataset();
  std::mt19937_64 rng(9);
  auto n = uint64_t(sbs_file().records());
  for (auto _ : state) sbs_file().get_by_number(1 + int64_t(rng() % n));
  require_ok(state, "get by number");
}
BENCHMARK(BM_GetByNumber)->Name("in-process/GetByNumber")->Unit(benchmark::kMicrosecond);

void BM_Next(benchmark::State& state) {
  open_dataset();
  sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
  for (auto _ : state) {
    sbs_file().next();
    if (records::errorcode() != 0) sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
  }
}
BENCHMARK(BM_Next)->Name("in-process/Next")->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_Add)->Name("in-process/Add")->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_PutWithKeyChange)->Name("in-process/PutWithKeyChange")->Unit(benchmark::kMicrosecond);

void BM_Records(benchmark::State& state) {
  open_dataset();
  int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = sbs_file().records());
  state.counters["records"] = double(n);
}
BENCHMARK(BM_Records)->Name("in-process/Records")->Unit(benchmark::kMicrosecond);

// The "ours" side of the keyed walk, in the directory of the data set: a program of
// its own beside this one, linked as kelvanor is, so that it starts as fast.
constexpr const char* kOursSide = "bench_side";
constexpr std::string_view kWalkArgument = "--walk-installations-by-software";

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keyed walk, ours beside the shell's; false when a side failed or they differ.
bool compare_keyed_walks() {
  namespace fs = std::filesystem;
  const DatasetShape shape = shape_for_installations(bench_records());
  const std::string data_dir = dataset_dir(shape);
  const fs::path scratch = scratch_directory("records_bench");
  if (scratch.empty()) return false;
  const fs::path side = program_beside("records_bench", kOursSide);
  if (side.empty()) return false;
  Side ours;
  ours.name = "ours";
  ours.argv = {side.string(), std::string(kWalkArgument)};
  ours.out = (scratch / "ours.txt").string();
  ours.dir = data_dir;
  Side shell;
  shell.name = "sqlite3";
  shell.argv = {"sqlite3", "-batch", "-bail", "SWSBS010.DAT",
                "SELECT SOFTWARE, SYSTEMID FROM SBS ORDER BY BY_SOFTWARE"};
  shell.out = (scratch / "shell.txt").string();
  shell.dir = data_dir;
  const int rounds = bench_rounds(5);
  const std::vector<SideResult> r = run_paired({ours, shell}, rounds);
  const bool same = file_text(ours.out) == file_text(shell.out);
  fs::remove_all(scratch);

  std::printf(
      "\nkeyed walk of SBS by BY_SOFTWARE, %lld records, whole processes, median of %d rounds:\n"
      "  ours %.3f s (CPU %.3f s), sqlite3 %.3f s (CPU %.3f s)\n"
      "  ours/sqlite3: wall %.2f, CPU %.2f; goal <= 1 (wall): %s\n",
      static_cast<long long>(shape.installations()), rounds, r[0].seconds, r[0].cpu, r[1].seconds, r[1].cpu,
      r[0].seconds / r[1].seconds, r[0].cpu / r[1].cpu, r[0].seconds <= r[1].seconds ? "met" : "NOT MET");
  if (!r[0].ok || !r[1].ok) std::fprintf(stderr, "records_bench: the %s side failed\n", r[0].ok ? "sqlite3" : "ours");
  if (!same) std::fprintf(stderr, "records_bench: ours and the shell walked different rows\n");
  return r[0].ok && r[1].ok && same;
}

}  // namespace
}  // namespace kel::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return kel::bench::compare_keyed_walks() ? 0 : 1;
}

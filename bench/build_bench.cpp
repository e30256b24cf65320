// BUILD, the index rebuild before the category and publisher reports, at
// KELVANOR_BENCH_RECORDS packages (10^6 by default) and as many installations:
//   - of keys that the write stamp proves current (goal: under 50 ms), and
//   - of keys it cannot prove, the full rebuild that checks the file, recomputes
//     every key column and recreates every index.
// Each works on a private copy of the data set's file, which it leaves rebuilt.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/records.h"
#include "services/records/error_state.h"
#include "support/dataset.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;
using records::IndexedFile;

// The copies' directory, removed at exit after the files in it are closed (it is
// made before them, so it outlives them).
struct CopyDir {
  std::string path;
  CopyDir() {
    std::string pattern = (fs::temp_directory_path() / "kelvanor-build-bench-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string(".");
  }
  ~CopyDir() {
    if (path != ".") fs::remove_all(path);
  }
};

// A private copy of `name` from the data set whose installation file holds
// `installations` records.
std::string private_copy(const std::string& name, int64_t installations) {
  static const CopyDir dir;
  const std::string to = dir.path + "/" + name;
  if (!fs::exists(to)) fs::copy_file(dataset_dir(shape_for_installations(installations)) + "/" + name, to);
  return to;
}

// What another program's write does to the stamp.
void write_as_another_program(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "UPDATE kelvanor SET value = value + 1 WHERE name = 'writes'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void require_ok(benchmark::State& state, const char* what) {
  if (records::errorcode() != 0) state.SkipWithError((std::string(what) + ": " + records::error()).c_str());
}

IndexedFile& opened(IndexedFile& file, benchmark::State& state) {
  if (!file.is_open()) file.open();
  if (records::errorcode() == records::kKeysMustBeRebuilt) file.build();
  require_ok(state, "open");
  return file;
}

IndexedFile& packages() {
  static IndexedFile f(data::reg_layout(), &data::REG, private_copy("SWREG010.DAT", bench_records() * 10));
  return f;
}

IndexedFile& installations() {
  static IndexedFile f(data::sbs_layout(), &data::SBS, private_copy("SWSBS010.DAT", bench_records()));
  return f;
}

void BM_BuildCurrentIndex(benchmark::State& state) {
  IndexedFile& f = opened(packages(), state);
  f.build();  // the first BUILD of a file older than its stamp rebuilds
  for (auto _ : state) f.build(data::REG_KEY::BY_CATEGORY);
  require_ok(state, "build");
  state.counters["records"] = double(f.records());
}
BENCHMARK(BM_BuildCurrentIndex)->Unit(benchmark::kMillisecond);

void rebuild(benchmark::State& state, IndexedFile& f, const std::string& path) {
  opened(f, state);
  for (auto _ : state) {
    state.PauseTiming();
    write_as_another_program(path);
    state.ResumeTiming();
    f.build();
  }
  require_ok(state, "build");
  state.counters["records"] = double(f.records());
}

void BM_RebuildPackages(benchmark::State& state) {
  rebuild(state, packages(), private_copy("SWREG010.DAT", bench_records() * 10));
}
BENCHMARK(BM_RebuildPackages)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RebuildInstallations(benchmark::State& state) {
  rebuild(state, installations(), private_copy("SWSBS010.DAT", bench_records()));
}
BENCHMARK(BM_RebuildInstallations)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

// kelvanor discover of one machine's 5,000 installed products against 10^5 software
// packages and a map of 10^4 rules (8,000 names, 2,000 wildcards), as a dry run and
// with --apply, beside the reading of the same input alone and of the packages.
// Goal: well under a second. The matching alone is measured for maps of 10^3 to
// 10^5 rules: it must stay flat, not grow as rules x names.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/data_files.h"
#include "cli/discover.h"
#include "cli/discover_input.h"
#include "cli/discover_map.h"
#include "cli/discover_plan.h"
#include "data/records.h"
#include "support/dataset.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kProducts = 5000;
constexpr int kRules = 10000;

const DatasetShape& shape() {
  static const DatasetShape s = shape_for_installations(bench_records());
  return s;
}

// The map: rule i < 80% names "pkg-i" literally; the others are wildcards
// "tool<j>-*" for packages after those.
std::string map_text(int rules) {
  std::string text = "# generated\n";
  const int literal = rules * 8 / 10;
  for (int i = 0; i < rules; ++i) {
    const std::string nick = package_nickname(shape(), i % shape().packages);
    text += i < literal ? "pkg-" + std::to_string(i) + " * " + nick + "\n"
                        : "tool" + std::to_string(i - literal) + "-* " + nick + "\n";
  }
  return text;
}

// 5,000 products: half named by literal rules, a fifth by wildcards, the rest by
// nothing.
std::string input_text() {
  std::string text;
  for (int i = 0; i < kProducts; ++i) {
    std::string name = i < kProducts / 2 ? "pkg-" + std::to_string(i * 3)
                       : i < kProducts * 7 / 10 ? "tool" + std::to_string(i - kProducts / 2) + "-extra"
                                                 : "libunmatched" + std::to_string(i);
    text += name + "\t1:" + std::to_string(i % 9) + ".2-3ubuntu1\n";
  }
  return text;
}

struct Workspace {
  fs::path dir, input, saved;
  std::string system;
};

// A copy of the data set's files, the map and the input beside them, and a copy of
// the two files --apply writes, to put them back after each run.
const Workspace& workspace() {
  static const Workspace made = [] {
    Workspace w;
    const std::string data = dataset_dir(shape());
    w.dir = fs::temp_directory_path() / "kelvanor-discover-bench";
    w.saved = w.dir / "saved";
    fs::create_directories(w.saved);
    for (const char* name : {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT", "SWSBS010.DAT"}) {
      fs::copy_file(fs::path(data) / name, w.dir / name, fs::copy_options::overwrite_existing);
      fs::copy_file(fs::path(data) / name, w.saved / name, fs::copy_options::overwrite_existing);
    }
    std::ofstream(w.dir / "DISCOVER.MAP") << map_text(kRules);
    w.input = w.dir / "machine.txt";
    std::ofstream(w.input) << input_text();
    // The first system/user of the data set, with its installations.
    data::UseRecord buffer;
    records::IndexedFile use(data::use_layout(), &buffer, (w.dir / "SWUSE010.DAT").string());
    use.open();
    use.set(data::USE_KEY::BY_SYSTEMID);
    use.next();
    w.system = std::string(buffer.SYSTEMID.trimmed());
    return w;
  }();
  return made;
}

// The subcommand on the workspace's files, with its report sent nowhere; its exit
// status. It runs as the command line runs it, less the parsing of the arguments
// and the closing of standard output, which the benchmark still writes to.
int discover(bool apply) {
  const Workspace& w = workspace();
  cli::DiscoverRequest request;
  request.system = w.system;
  request.input = w.input.string();
  request.apply = request.prune = apply;
  const fs::path here = fs::current_path();
  fs::current_path(w.dir);
  std::fflush(stdout);
  const int out = dup(1), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  int status = cli::open_data_files(data::Access::ReadWrite).empty() ? cli::run_discover(request) : 3;
  std::fflush(stdout);
  dup2(out, 1);
  close(out);
  close(null);
  data::close_all_files();
  fs::current_path(here);
  return status;
}

void BM_ReadInput(benchmark::State& state) {
  const std::string path = workspace().input.string();
  for (auto _ : state) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(cli::read_discovered(in, std::nullopt));
    std::fclose(in);
  }
}
BENCHMARK(BM_ReadInput)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 10^5 packages read and indexed by nickname and product name: the part of a
// dry run that reading the software file costs.
void BM_ReadPackages(benchmark::State& state) {
  const fs::path here = fs::current_path();
  fs::current_path(workspace().dir);
  data::reg_file().open();
  for (auto _ : state) {
    cli::Catalogue catalogue;
    if (!catalogue.read()) state.SkipWithError("cannot read the software file");
    benchmark::DoNotOptimize(catalogue.size());
  }
  data::close_all_files();
  fs::current_path(here);
}
BENCHMARK(BM_ReadPackages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiscoverDryRun(benchmark::State& state) {
  for (auto _ : state) {
    if (discover(false) > 1) state.SkipWithError("discover failed");
  }
}
BENCHMARK(BM_DiscoverDryRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiscoverApply(benchmark::State& state) {
  const Workspace& w = workspace();
  for (auto _ : state) {
    if (discover(true) > 1) state.SkipWithError("discover --apply failed");
    state.PauseTiming();
    for (const char* name : {"SWSBS010.DAT"}) {
      fs::remove(w.dir / (std::string(name) + "-wal"));
      fs::remove(w.dir / (std::string(name) + "-shm"));
      fs::copy_file(w.saved / name, w.dir / name, fs::copy_options::overwrite_existing);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DiscoverApply)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 5,000 products through the rule index, for maps of 10^3, 10^4 and 10^5 rules.
void BM_MatchProducts(benchmark::State& state) {
  const cli::DiscoverMap map = cli::parse_map(map_text(int(state.range(0))));
  const cli::RuleIndex index(map.rules);
  const cli::DiscoveredList list = cli::parse_discovered(input_text(), std::nullopt);
  for (auto _ : state) {
    int matched = 0;
    for (const cli::DiscoveredProduct& p : list.products) matched += index.first_match(p.name, p.version) != nullptr;
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_MatchProducts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

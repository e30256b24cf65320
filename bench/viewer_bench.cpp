// The report viewer on a large report: KELVANOR_VIEWER_BENCH_BYTES bytes (1 GiB by
// default) of report pages, made once and kept in the temporary directory.
// Goals: the first screen under 10 ms whatever the size; Ctrl-PgDn, which reads
// and indexes every line, within 2x of `wc -l` on the same file (measured in the
// same run: the least work that reading every line takes); 1,000 PgUp from the
// end after it; peak memory under 16 MiB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "reports/viewer.h"
#include "services/screen/keys.h"
#include "services/screen/terminal.h"
#include "support/report_generator.h"

namespace kel::bench {
namespace {

using Clock = std::chrono::steady_clock;

uint64_t report_bytes() {
  const char* env = std::getenv("KELVANOR_VIEWER_BENCH_BYTES");
  return env ? std::strtoull(env, nullptr, 10) : uint64_t(1) << 30;
}

const std::string& report() {
  static const std::string path = cached_report(report_bytes());
  return path;
}

// The index file is made in the current directory: a fresh one for the run,
// removed at its end.
class WorkDir {
 public:
  WorkDir() {
    char pattern[] = "/tmp/kel_viewer_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  ~WorkDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::filesystem::path dir_;
};

void enter_work_dir() { static WorkDir dir; }

// The headless terminal that notes when the viewer waits for each key: the time
// between two waits is what the key before cost.
class TimingTerminal : public screen::HeadlessTerminal {
 public:
  int read_key() override {
    waits.push_back(Clock::now());
    return HeadlessTerminal::read_key();
  }
  std::vector<Clock::time_point> waits;
};

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double peak_memory_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// One run of the viewer with `keys` and then Esc. Returns the waits, the first
// one being the first screen's end, and the start time in `start`.
std::vector<Clock::time_point> view(const std::vector<int>& keys, Clock::time_point& start) {
  auto owned = std::make_unique<TimingTerminal>();
  TimingTerminal& terminal = *owned;
  screen::set_terminal(std::move(owned));
  screen::reset_screen_state();
  for (int key : keys) terminal.press(key);
  terminal.press(key::Esc);
  start = Clock::now();
  reports::VIEW_(report());
  return terminal.waits;
}

bool ready(benchmark::State& state) {
  enter_work_dir();
  if (report().empty()) {
    state.SkipWithError("the report could not be written");
    return false;
  }
  return true;
}

void counters(benchmark::State& state) {
  state.counters["report_MiB"] = double(std::filesystem::file_size(report())) / (1 << 20);
  state.counters["peak_MiB"] = peak_memory_mib();
}

// `wc -l` of the report, the best of three runs.
double wc_seconds() {
  static const double best = [] {
    const std::string command = "wc -l '" + report() + "' >/dev/null";
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
      const Clock::time_point start = Clock::now();
      if (std::system(command.c_str()) != 0) return 0.0;
      fastest = std::min(fastest, seconds(start, Clock::now()));
    }
    return fastest;
  }();
  return best;
}

void BM_FirstScreen(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    Clock::time_point start;
    const auto waits = view({}, start);
    state.SetIterationTime(seconds(start, waits.at(0)));
  }
  counters(state);
}
BENCHMARK(BM_FirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CtrlPgDnToTheEnd(benchmark::State& state) {
  if (!ready(state)) return;
  const double wc = wc_seconds();
  double total = 0;
  for (auto _ : state) {
    Clock::time_point start;
    const auto waits = view({key::CtrlPgDn}, start);
    const double spent = seconds(waits.at(0), waits.at(1));
    state.SetIterationTime(spent);
    total += spent;
  }
  counters(state);
  state.counters["wc_l_ms"] = wc * 1000;
  if (wc > 0) state.counters["ratio_to_wc_l"] = total / double(state.iterations()) / wc;
}
BENCHMARK(BM_CtrlPgDnToTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThousandPgUpFromTheEnd(benchmark::State& state) {
  if (!ready(state)) return;
  std::vector<int> keys{key::CtrlPgDn};
  keys.insert(keys.end(), 1000, key::PgUp);
  for (auto _ : state) {
    Clock::time_point start;
    const auto waits = view(keys, start);
    state.SetIterationTime(seconds(waits.at(1), waits.back()));
  }
  counters(state);
}
BENCHMARK(BM_ThousandPgUpFromTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();

// Running a browse table or a form under the benchmark: it stays open and each wait
// for a key is one iteration, so an iteration is its work on one key.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "maintenance/browse_table.h"
#include "services/screen/terminal.h"

namespace kel::bench {

class BenchTerminal : public screen::HeadlessTerminal {
 public:
  // `first` once, then `cycle` over and over.
  BenchTerminal(benchmark::State& state, std::vector<int> first, std::vector<int> cycle)
      : state_(state), first_(std::move(first)), cycle_(std::move(cycle)) {}
  int read_key() override {
    if (!state_.KeepRunning()) throw screen::ScriptExhausted{};
    const size_t n = next_++;
    return n < first_.size() ? first_[n] : cycle_[(n - first_.size()) % cycle_.size()];
  }
  int poll_key() override { return 0; }

 private:
  benchmark::State& state_;
  std::vector<int> first_, cycle_;
  size_t next_ = 0;
};

// The tables' reads per iteration, as counters: by key, by record pointer, and of
// a joined file.
inline void report_browse_reads(benchmark::State& state) {
  const maintenance::BrowseReads r = maintenance::browse_reads();
  const double steps = double(state.iterations());
  state.counters["by_key"] = double(r.by_key) / steps;
  state.counters["by_pointer"] = double(r.by_pointer) / steps;
  state.counters["joined"] = double(r.joined) / steps;
}

// Runs `screen_loop` (a form or a table, its buffers and ACTION_CODE set by the
// caller) on the keys.
inline void run_on_keys(benchmark::State& state, void (*screen_loop)(), std::vector<int> first,
                        std::vector<int> cycle) {
  screen::set_terminal(std::make_unique<BenchTerminal>(state, std::move(first), std::move(cycle)));
  screen::reset_screen_state();
  try {
    screen_loop();
  } catch (const screen::ScriptExhausted&) {
  }
}

// Runs a browse table on the keys, with its reads as counters.
inline void run_table_on_keys(benchmark::State& state, void (*table)(), std::vector<int> first,
                              std::vector<int> cycle) {
  maintenance::reset_browse_reads();
  run_on_keys(state, table, std::move(first), std::move(cycle));
  report_browse_reads(state);
}

}  // namespace kel::bench

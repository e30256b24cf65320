// The real terminal's output path: the painter drawing to a pseudo-terminal whose other
// end is drained as fast as it fills, so that the time is the program's own.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "services/screen/curses_terminal.h"
#include "services/screen/grid.h"

namespace {

using kel::screen::Grid;
using kel::screen::kCols;
using kel::screen::kRows;

std::unique_ptr<kel::screen::Terminal> g_terminal;

// Two screens that differ in every cell, with colours mixed as the program's
// screens mix them (shade, panels, bars).
Grid screen(int variant) {
  Grid g;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const bool panel = (r + variant) % 3 != 0;
      g.at(r, c) = {uint8_t(panel ? 'A' + (r + c + variant) % 26 : 0xB0),
                    uint8_t(panel ? 0x17 + ((c / 20 + variant) % 4) * 0x10 : 0x70 + variant)};
    }
  return g;
}

void BM_FullRedraw(benchmark::State& state) {
  const Grid screens[2] = {screen(0), screen(1)};
  int i = 0;
  for (auto _ : state) g_terminal->present(screens[i ^= 1]);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_FullRedraw);

// One key typed into an entry field: one cell and the cursor move.
void BM_TypingOneCharacter(benchmark::State& state) {
  Grid g = screen(0);
  g.cursor.visible = true;
  int col = 1;
  for (auto _ : state) {
    g.at(12, col).ch = uint8_t('a' + col % 26);
    col = col % kCols + 1;
    g.cursor.col = col;
    g_terminal->present(g);
  }
}
BENCHMARK(BM_TypingOneCharacter);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 1;
  setenv("TERM", "xterm-256color", 1);

  std::atomic<bool> done{false};
  std::thread drain([&] {
    char buffer[65536];
    pollfd fd{master, POLLIN, 0};
    while (!done) {
      if (poll(&fd, 1, 50) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
    }
  });

  g_terminal = kel::screen::make_curses_terminal(slave, slave);
  benchmark::RunSpecifiedBenchmarks();
  kel::screen::stop_real_terminal();
  g_terminal.reset();
  done = true;
  drain.join();
  benchmark::Shutdown();
  return 0;
}

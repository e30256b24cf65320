// Comparing programs as whole processes, side by side: each round runs every side
// once, in an order that turns from round to round, so that a slow moment of the
// machine falls on all sides alike; the result is the median of the rounds. Time is
// wall time from spawn to exit; CPU is the child's own (user + system, as wait4
// reports it, its own children included once they are waited for).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kel::bench {

struct Side {
  std::string name;               // "ours", "sqlite3", "cat"
  std::vector<std::string> argv;  // argv[0] looked up in PATH
  std::string in = "/dev/null";   // standard input, a file
  std::string out = "/dev/null";  // standard output, a file (made anew each run)
  std::string dir{};              // the working directory; empty: this one
  // Run before each run and not timed: e.g. a fresh copy of the file the side writes.
  std::function<void()> before{};
  std::string err{};       // standard error, a file (made anew each run); empty: this process's
  int passing_status = 0;  // exit statuses up to this one count as done (check's 1: problems found)
};

struct SideResult {
  double seconds = 0;  // median wall time
  double cpu = 0;      // median CPU time
  // Largest peak resident size of any round. Never less than the peak of the process
  // that runs the sides: Linux folds the peak of the memory a child had before its
  // exec (this process's, shared or copied) into the child's.
  double peak_mib = 0;
  bool ok = true;  // every round exited with a passing status
};

// Runs every side `rounds` times (at least 1), alternating; one result per side.
std::vector<SideResult> run_paired(const std::vector<Side>& sides, int rounds);

// The rounds to run: KELVANOR_BENCH_ROUNDS from the environment, else `fallback`.
int bench_rounds(int fallback = 5);

// The program `name` built beside this benchmark (build/kelvanor), and a fresh
// directory under /tmp for the outputs of the runs; each empty, told on standard
// error with `bench`'s name, when there is none.
std::filesystem::path program_beside(const char* bench, const char* name = "kelvanor");
std::filesystem::path scratch_directory(const char* bench);

}  // namespace kel::bench

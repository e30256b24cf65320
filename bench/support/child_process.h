// Measuring work in a process of its own, so that its time and peak memory are its
// own: the benchmarks that compare the program with the sqlite3 shell and cat.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kel::bench {

struct Measured {
  double seconds = 0;
  double peak_mib = 0;
  bool ok = false;  // the work returned 0
};

// Runs `work` in a child process; its wall time and peak resident memory.
Measured in_child(const std::function<int()>& work);

// Runs a program with stdin and stdout redirected to files; its exit code (127 when
// it cannot be started).
int run_program(std::vector<std::string> argv, const std::string& in, const std::string& out);

// The process's own resident memory (heap and stacks, not mapped files), in KiB.
long anonymous_kib();

}  // namespace kel::bench

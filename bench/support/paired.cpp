/*
 * Times child processes against each other. run_paired calls run_once for each side in each round,
 * then reduces a side's runs to median times, the largest peak and one ok. A program that cannot
 * be started still leaves a run, with zero times and ok false, so ok has to be looked at before
 * the times mean anything.
 */
#include "support/paired.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kel::bench {
namespace {

struct Run {
  double seconds = 0, cpu = 0, peak_mib = 0;
  bool ok = false;
};

double seconds_of(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

Run run_once(const Side& side) {
  if (side.before) side.before();
  std::vector<std::string> argv = side.argv;
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Spawn actions run in the order they are added, so with the directory changed first, relative
  // in, out and err paths are taken from side.dir.
  if (!side.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, side.dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, side.in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, side.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!side.err.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, side.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // No child exists to wait for; the run keeps its zeros.
  if (rc != 0) return run;
  int status = 0;
  rusage usage{};
  // Gives the usage of this child alone, not a total over the children of earlier rounds.
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  // Linux reports the peak in KiB: 51200 is 50 MiB.
  run.peak_mib = double(usage.ru_maxrss) / 1024.0;
  // A child killed by a signal fails whatever passing_status is.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) <= side.passing_status;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

std::vector<SideResult> run_paired(const std::vector<Side>& sides, int rounds) {
  rounds = std::max(rounds, 1);
  std::vector<std::vector<Run>> runs(sides.size());
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < sides.size(); ++i) {
      // With three sides, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0.
      const size_t s = (i + size_t(r)) % sides.size();
      runs[s].push_back(run_once(sides[s]));
    }
  }
  std::vector<SideResult> results(sides.size());
  for (size_t s = 0; s < sides.size(); ++s) {
    std::vector<double> wall, cpu;
    for (const Run& run : runs[s]) {
      wall.push_back(run.seconds);
      cpu.push_back(run.cpu);
      results[s].peak_mib = std::max(results[s].peak_mib, run.peak_mib);
      results[s].ok = results[s].ok && run.ok;
    }
    results[s].seconds = median(wall);
    results[s].cpu = median(cpu);
  }
  return results;
}

int bench_rounds(int fallback) {
  const char* value = std::getenv("KELVANOR_BENCH_ROUNDS");
  const int n = value ? std::atoi(value) : 0;
  // Zero, a negative number or text that is no number falls back too.
  return n > 0 ? n : fallback;
}

std::filesystem::path program_beside(const char* bench, const char* name) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
  if (access(program.c_str(), X_OK) == 0) return program;
  std::fprintf(stderr, "%s: no program at %s\n", bench, program.c_str());
  return {};
}

std::filesystem::path scratch_directory(const char* bench) {
  std::string pattern = std::string("/tmp/kel_") + bench + "_XXXXXX";
  // mkdtemp writes the name it chose over the X's, so pattern is then the real path.
  if (mkdtemp(pattern.data())) return pattern;
  std::fprintf(stderr, "%s: scratch directory: %s\n", bench, std::strerror(errno));
  return {};
}

}  // namespace kel::bench

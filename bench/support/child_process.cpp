/*
 * Runs work in a forked child or a spawned program, waits for it to end and reduces its wait
 * status to a success flag or exit code; a separate helper reads the calling process's own memory
 * from /proc.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

extern char** environ;

namespace kel::bench {

Measured in_child(const std::function<int()>& work) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  // _exit skips the atexit handlers and stdio flush, so output the parent had buffered before the
  // fork is not written twice.
  if (pid == 0) _exit(work());
  int status = 0;
  rusage usage{};
  // wait4 gives this one child's usage, so earlier children cannot raise the peak.
  wait4(pid, &status, 0, &usage);
  Measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux counts ru_maxrss in KiB: 2048 becomes 2.0 MiB.
  m.peak_mib = double(usage.ru_maxrss) / 1024.0;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

int run_program(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 127;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by a signal has no exit code and yields 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

long anonymous_kib() {
  std::ifstream status("/proc/self/status");
  std::string name;
  long kib = 0;
  while (status >> name) {
    if (name == "RssAnon:" && status >> kib) return kib;
    // Drops the rest of the line, so the next word read is a label.
    status.ignore(256, '\n');
  }
  return 0;
}

}  // namespace kel::bench

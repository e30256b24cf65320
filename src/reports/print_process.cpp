#include "reports/print_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace kel::reports {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kPollInterval{20};
constexpr milliseconds kGraceToEnd{2000};

// Copies the whole of `from` to the end of the open descriptor `to`; 0 or the errno.
int copy_all(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
  }
}

// The program's handlers (which put the terminal back) must not run in a child of
// it, and signals the program ignores must end the child.
void default_signals() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
}

// The child's half of start_append: only system calls from here to _exit.
[[noreturn]] void append_in_child(int from_fd, const char* target, const std::vector<FileId>& own) {
  default_signals();
  setpgid(0, 0);
  int out = open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (out < 0) _exit(errno);
  struct stat st;
  if (fstat(out, &st) != 0 || is_own_file(st, own)) _exit(kOwnFileStatus);
  int e = copy_all(from_fd, out);
  if (close(out) != 0 && e == 0) e = errno;
  _exit(e);
}

bool reap(pid_t pid, int& status, bool block) {
  for (;;) {
    pid_t r = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // not our child any more: nothing to wait for
  }
}

// Whether the process has ended, leaving it unreaped: while it is a zombie its
// number, which is also its group's, cannot be taken by another process.
bool ended(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == pid;
}

void end_group(pid_t pid) {
  kill(-pid, SIGTERM);
  const auto give_up = steady_clock::now() + kGraceToEnd;
  while (!ended(pid) && steady_clock::now() < give_up) std::this_thread::sleep_for(kPollInterval);
  // Also whatever the group started and left behind.
  kill(-pid, SIGKILL);
  int status = 0;
  reap(pid, status, true);
}

}  // namespace

pid_t start_command(const std::vector<std::string>& argv, const std::string& input, int errors_fd, int& error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors_fd >= 0) posix_spawn_file_actions_adddup2(&actions, errors_fd, 2);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  error = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

pid_t start_append(int from_fd, const std::string& target, const std::vector<FileId>& own, int& error) {
  pid_t pid = fork();
  if (pid == 0) append_in_child(from_fd, target.c_str(), own);
  error = pid < 0 ? errno : 0;
  if (pid > 0) setpgid(pid, pid);  // as the child does: whichever runs first
  return pid;
}

ProcessEnd wait_or_end(pid_t pid, milliseconds limit, const std::function<bool()>& go_on) {
  const auto deadline = steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (reap(pid, status, false)) return {ProcessEnd::kExited, status};
    if (!go_on()) {
      end_group(pid);
      return {ProcessEnd::kAbandoned, 0};
    }
    if (steady_clock::now() >= deadline) {
      end_group(pid);
      return {ProcessEnd::kTimedOut, 0};
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace kel::reports

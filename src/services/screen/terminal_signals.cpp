#include "services/screen/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kel::screen::signals {
namespace {

// Signals that ask the program to end, and crashes, which end it at once.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
// A program that does not come back to the keyboard within this time after an end
// signal (a long rebuild, say) is ended by SIGALRM's default action.
constexpr unsigned kEndGraceSeconds = 5;

// Everything a handler touches, prepared before the handler can run.
struct Emergency {
  volatile sig_atomic_t armed = 0;
  int input_fd = -1;
  int output_fd = -1;
  termios modes{};
  char reset[255];
  size_t reset_length = 0;
};
Emergency g_emergency;
// Written by the handlers to wake the wait for a key.
int g_wake_pipe[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_end_signal = 0;
bool g_installed = false;

void restore_now() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  write_bytes(g_emergency.output_fd, {g_emergency.reset, g_emergency.reset_length});
  tcsetattr(g_emergency.input_fd, TCSANOW, &g_emergency.modes);
  tcflush(g_emergency.input_fd, TCIFLUSH);
}

// Restores the terminal, then lets the signal do what it does by default: end the
// program (with a core dump for a crash), so that the caller sees 128 + signal.
void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  restore_now();
  errno = saved_errno;
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void wake() {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &byte, 1);
}

// Restores the terminal at once, then leaves the ending to the program's own way
// out, which closes the data files (so that SQLite folds its -wal and -shm files
// back) when the wait for a key sees end_signal(). A second signal, or the grace
// time running out, ends the program the default way.
void on_end_signal(int sig) {
  const int saved_errno = errno;
  restore_now();
  if (g_end_signal == 0) {
    g_end_signal = sig;
    for (int s : kEndSignals) std::signal(s, SIG_DFL);
    alarm(kEndGraceSeconds);
    wake();
  }
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  wake();
  errno = saved_errno;
}

}  // namespace

void write_bytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing more to restore on it
    bytes.remove_prefix(size_t(n));
  }
}

void install(void (*normal_stop)()) {
  if (g_installed) return;
  g_installed = true;
  if (pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_fatal_signal;
  for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
  action.sa_handler = on_end_signal;
  for (int sig : kEndSignals) sigaction(sig, &action, nullptr);
  action.sa_handler = on_resize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  std::atexit(normal_stop);
}

void arm(int input_fd, int output_fd, const termios& modes, std::string_view reset) {
  g_emergency.armed = 0;
  g_emergency.input_fd = input_fd;
  g_emergency.output_fd = output_fd;
  g_emergency.modes = modes;
  g_emergency.reset_length = std::min(reset.size(), sizeof g_emergency.reset);
  std::memcpy(g_emergency.reset, reset.data(), g_emergency.reset_length);
  g_emergency.armed = 1;
}

void disarm() { g_emergency.armed = 0; }

int wake_fd() { return g_wake_pipe[0]; }

bool take_resize() {
  char bytes[64];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

int end_signal() { return g_end_signal; }

}  // namespace kel::screen::signals

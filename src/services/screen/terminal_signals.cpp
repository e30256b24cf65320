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

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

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
int g_resize_pipe[2] = {-1, -1};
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

void on_resize(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_resize_pipe[1], &byte, 1);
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
  if (pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_resize_pipe[0] = g_resize_pipe[1] = -1;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_fatal_signal;
  for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);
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

int resize_fd() { return g_resize_pipe[0]; }

bool take_resize() {
  char bytes[64];
  bool resized = false;
  while (g_resize_pipe[0] >= 0 && read(g_resize_pipe[0], bytes, sizeof bytes) > 0) resized = true;
  return resized;
}

}  // namespace kel::screen::signals

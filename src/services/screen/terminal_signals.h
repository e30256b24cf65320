// The real terminal's signals: the emergency restore that SIGTERM, SIGHUP, SIGINT
// and a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) run at once, and the resize
// notice of SIGWINCH. A crash then takes its default course; SIGTERM, SIGHUP and
// SIGINT ask the program to end its own way (end_signal), which closes its files.
//
// The handlers only write(2) bytes prepared in advance and call tcsetattr, so that
// they are safe at any point of the program.
#pragma once

#include <termios.h>

#include <string_view>

namespace kel::screen::signals {

// Installs the handlers (once; later calls do nothing) and the atexit hook that
// runs `normal_stop` when the program exits without a way out of its own.
void install(void (*normal_stop)());

// From now on a signal restores `modes` on `input_fd` and writes `reset` to
// `output_fd` (at most 255 bytes are kept). Call again to change `reset`.
void arm(int input_fd, int output_fd, const termios& modes, std::string_view reset);
// The terminal is back to normal: signals restore nothing more.
void disarm();

// Writes all of `bytes`, retrying after EINTR; gives up if the terminal is gone.
// Safe in a signal handler.
void write_bytes(int fd, std::string_view bytes);

// Readable after a SIGWINCH or an end signal; drain it with take_resize().
int wake_fd();
// Whether a resize arrived since the last call.
bool take_resize();
// The SIGTERM, SIGHUP or SIGINT that asked the program to end, 0 while none has.
// The terminal is already restored then; the wait for a key ends the program with
// 128 + the signal, and if it does not within a few seconds the signal does.
int end_signal();

}  // namespace kel::screen::signals

// The real terminal's signals: the emergency restore that SIGTERM, SIGHUP, SIGINT
// and a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) run before the signal takes its
// default course, and the resize notice of SIGWINCH.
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

// Readable after a SIGWINCH; drain it with take_resize().
int resize_fd();
// Whether a resize arrived since the last call.
bool take_resize();

}  // namespace kel::screen::signals

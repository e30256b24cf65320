// The real terminal: our own painter over the terminal's terminfo entry for the
// screen, our own decoder for the keys.
#include "services/screen/curses_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "services/program.h"
#include "services/screen/key_decoder.h"
#include "services/screen/screen_painter.h"
#include "services/screen/terminal_signals.h"
#include "services/screen/terminfo.h"

namespace kel::screen {
namespace {

using Clock = std::chrono::steady_clock;

// Turned on at start. The kitty keyboard protocol is only pushed once the
// terminal has answered its query: the primary device attributes request after it
// is answered by every terminal, so a terminal without the protocol answers that
// alone (the decoder swallows both answers).
constexpr std::string_view kReportsOn =
    "\033[>4;2m"  // xterm modifyOtherKeys 2: Ctrl-Enter, Ctrl-Esc ... reported
    "\033="       // application keypad: keypad minus and plus are keys of their own
    "\033[?u"     // kitty keyboard protocol?
    "\033[c";     // primary device attributes
constexpr std::string_view kKittyOn = "\033[>1u";  // flag 1: disambiguate escape codes
constexpr std::string_view kKittyOff = "\033[<u";
constexpr std::string_view kReportsOff = "\033[>4m\033>";

// The one real terminal, as the stop and the signal handlers need it.
struct Session {
  bool running = false;
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};             // the modes before the program started
  Terminfo terminfo;
  std::string terminfo_reset;  // attributes off, cursor shown, normal screen
  bool kitty = false;          // the kitty protocol flags were pushed
  int rows = 0;                // the terminal's lines, as last seen
};
Session g_session;

std::string reports_off() {
  return std::string(g_session.kitty ? kKittyOff : "") + std::string(kReportsOff);
}

// What a signal writes: the normal stop's bytes, made before any signal can come.
void arm_emergency_restore() {
  signals::arm(g_session.input_fd, g_session.output_fd, g_session.saved,
               reports_off() + g_session.terminfo_reset);
}

// Raw bytes: no flow control (Ctrl-S and Ctrl-Q are keys), no CR/LF translation (CR
// is Enter, LF is Ctrl-Enter), no signals from the keyboard.
void take_raw_input(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return;
  t.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK);
  t.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

// The terminal's size; one that cannot tell is taken to be as large as the grid.
winsize terminal_size(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = kRows;
    size.ws_col = kCols;
  }
  return size;
}

[[noreturn]] void cannot_start(const std::string& why) {
  std::fprintf(stderr, "kelvanor: %s\n", why.c_str());
  std::exit(1);
}

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal(int input_fd, int output_fd, KeyboardProfile profile, ColourMode colours)
      : input_fd_(input_fd), output_fd_(output_fd), decoder_(profile), painter_(g_session.terminfo, colours) {
    decoder_.expect_reply();
    resize();
  }

  void present(const Grid& grid) override {
    wanted_ = grid;
    paint();
  }

  int read_key() override {
    for (;;) {
      if (!fits()) {
        keys_.clear();  // keys are ignored until the grid can be seen again
      } else if (!keys_.empty()) {
        const int key = keys_.front();
        keys_.pop_front();
        return key;
      }
      wait_for_input(-1);
    }
  }

  int poll_key() override {
    wait_for_input(0);
    if (!fits()) keys_.clear();
    return keys_.empty() ? 0 : keys_.front();
  }

  void beep() override { signals::write_bytes(output_fd_, painter_.terminfo().bel); }

 private:
  bool fits() const { return rows_ >= kRows && cols_ >= kCols; }

  // Waits up to `timeout_ms` (-1: for ever) for input or a resize and decodes
  // what came. A sequence begun waits no longer than its expiry().
  void wait_for_input(int timeout_ms) {
    if (decoder_.pending()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(expiry() - Clock::now());
      const int left_ms = int(std::max<long long>(0, left.count()));
      timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
    }
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (const int sig = signals::end_signal()) end_program(128 + sig);
    if (ready < 0 && errno != EINTR) terminal_gone();
    if (signals::take_resize()) resize();
    if (ready > 0 && fds[0].revents != 0) take_bytes();
    if (decoder_.pending() && Clock::now() >= expiry()) decoder_.expire();
    while (int key = decoder_.next()) keys_.push_back(key);
    if (decoder_.take_kitty_reply() && !g_session.kitty) {
      signals::write_bytes(output_fd_, kKittyOn);
      g_session.kitty = true;
      arm_emergency_restore();
    }
  }

  // When the bytes waiting are complete: after the Esc timeout of silence, or, while
  // the answers to the start-up queries may still be arriving in pieces, once they
  // are overdue.
  Clock::time_point expiry() const {
    const auto after_silence = last_byte_ + std::chrono::milliseconds(kEscTimeoutMs);
    return decoder_.awaiting_reply() ? std::max(after_silence, replies_due_) : after_silence;
  }

  void take_bytes() {
    char bytes[4096];
    const ssize_t n = ::read(input_fd_, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed(std::string_view(bytes, size_t(n)));
      last_byte_ = Clock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      terminal_gone();
    }
  }

  // The terminal has closed under us: nobody is left to answer.
  [[noreturn]] void terminal_gone() { end_program(1); }

  // The whole screen is drawn again at the new size (or the notice shown).
  void resize() {
    const winsize size = terminal_size(output_fd_);
    rows_ = size.ws_row;
    cols_ = size.ws_col;
    g_session.rows = rows_;
    signals::write_bytes(output_fd_, painter_.terminfo().sgr0 + painter_.terminfo().clear_all);
    painter_.forget();
    paint();
  }

  void paint() {
    if (signals::end_signal()) return;  // the terminal is the shell's again
    if (!fits()) {
      show_too_small();
      return;
    }
    signals::write_bytes(output_fd_, painter_.paint(wanted_, rows_, cols_));
  }

  void show_too_small() {
    const Terminfo& t = painter_.terminfo();
    const std::string message = "KELVANOR needs a terminal of at least 80 x 25; this one is " +
                                std::to_string(cols_) + " x " + std::to_string(rows_);
    signals::write_bytes(output_fd_, t.sgr0 + t.clear_all + t.civis + message);
    painter_.forget();
  }

  int input_fd_;
  int output_fd_;
  KeyDecoder decoder_;
  std::deque<int> keys_;
  Clock::time_point last_byte_{};
  // The queries went out just before the terminal was made.
  Clock::time_point replies_due_ = Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
  ScreenPainter painter_;
  Grid wanted_;  // the grid last presented
  int rows_ = 0, cols_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> make_curses_terminal(int input_fd, int output_fd) {
  stop_real_terminal();
  if (!isatty(input_fd) || !isatty(output_fd)) cannot_start("this program runs on a terminal");
  const char* term = std::getenv("TERM");
  if (!load_terminfo(output_fd, g_session.terminfo))
    cannot_start(std::string("cannot drive a terminal of type '") + (term ? term : "") + "'");
  signals::install(stop_real_terminal);
  tcgetattr(input_fd, &g_session.saved);
  take_raw_input(input_fd);

  const Terminfo& t = g_session.terminfo;
  g_session.running = true;
  g_session.input_fd = input_fd;
  g_session.output_fd = output_fd;
  g_session.kitty = false;
  g_session.terminfo_reset = t.sgr0 + t.cnorm + t.rmcup;
  signals::write_bytes(output_fd, t.smcup + std::string(kReportsOn));
  arm_emergency_restore();
  return std::make_unique<CursesTerminal>(input_fd, output_fd, keyboard_profile(term ? term : ""),
                                          colour_mode(std::getenv("COLORTERM"), t.colours));
}

std::unique_ptr<Terminal> make_real_terminal() {
  return make_curses_terminal(STDIN_FILENO, STDOUT_FILENO);
}

void stop_real_terminal() {
  if (!g_session.running) return;
  g_session.running = false;
  signals::disarm();
  // The shell goes on below what the program leaves on a terminal without an
  // alternate screen.
  const Terminfo& t = g_session.terminfo;
  signals::write_bytes(g_session.output_fd,
                       reports_off() + t.sgr0 + t.at(std::max(g_session.rows, 1), 1) + t.cnorm + t.rmcup);
  tcsetattr(g_session.input_fd, TCSANOW, &g_session.saved);
  tcflush(g_session.input_fd, TCIFLUSH);  // late answers to our queries stay ours
  g_session.kitty = false;
}

}  // namespace kel::screen

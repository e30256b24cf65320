// The real terminal: ncursesw for output only, our own decoder for the keys.
#define NCURSES_WIDECHAR 1

#include "services/screen/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "services/program.h"
#include "services/screen/key_decoder.h"
#include "services/screen/terminal_signals.h"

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

// Curses colours of the eight PC colours (PC brown is curses yellow).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The one real terminal, as the stop and the signal handlers need it.
struct Session {
  bool running = false;
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};             // the modes before the program started
  std::string terminfo_reset;  // attributes off, cursor shown, normal screen
  bool kitty = false;          // the kitty protocol flags were pushed
};
Session g_session;

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) ? s : "";
}

std::string reports_off() {
  return std::string(g_session.kitty ? kKittyOff : "") + std::string(kReportsOff);
}

// What a signal writes: everything endwin() would have done, done by hand.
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
  def_prog_mode();  // so that curses keeps these modes as its own
}

// Box drawing and the rest of code page 437 need a UTF-8 terminal; a locale that
// is not UTF-8 would turn them into question marks.
void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

[[noreturn]] void cannot_start(const std::string& why) {
  std::fprintf(stderr, "kelvanor: %s\n", why.c_str());
  std::exit(1);
}

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal(int input_fd, int output_fd, KeyboardProfile profile)
      : input_fd_(input_fd), output_fd_(output_fd), colour_(has_colors()), decoder_(profile) {
    decoder_.expect_reply();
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

  void beep() override { ::beep(); }

 private:
  bool fits() const { return LINES >= kRows && COLS >= kCols; }

  // Waits up to `timeout_ms` (-1: for ever) for input or a resize and decodes
  // what came. A sequence begun waits no longer than its expiry().
  void wait_for_input(int timeout_ms) {
    if (decoder_.pending()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(expiry() - Clock::now());
      const int left_ms = int(std::max<long long>(0, left.count()));
      timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
    }
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signals::resize_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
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

  void resize() {
    winsize size{};
    if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
    erase();
    shown_valid_ = false;
    paint();
  }

  void paint() {
    if (!fits()) {
      show_too_small();
      return;
    }
    cchar_t run[kCols];
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols;) {
        if (unchanged(r, c)) {
          ++c;
          continue;
        }
        const int start = c;
        int n = 0;
        for (; c <= kCols && !unchanged(r, c); ++c) {
          run[n++] = to_cchar(wanted_.at(r, c));
          shown_.at(r, c) = wanted_.at(r, c);
        }
        mvadd_wchnstr(r - 1, start - 1, run, n);
      }
    }
    shown_valid_ = true;
    const Cursor& cursor = wanted_.cursor;
    if (cursor.visible) move(cursor.row - 1, cursor.col - 1);
    set_cursor_visible(cursor.visible);
    refresh();
  }

  bool unchanged(int r, int c) const { return shown_valid_ && shown_.at(r, c) == wanted_.at(r, c); }

  void show_too_small() {
    const std::string message = "KELVANOR needs a terminal of at least 80 x 25; this one is " +
                                std::to_string(COLS) + " x " + std::to_string(LINES);
    erase();
    attrset(A_NORMAL);
    mvaddstr(0, 0, message.c_str());
    set_cursor_visible(false);
    refresh();
    shown_valid_ = false;
  }

  void set_cursor_visible(bool visible) {
    if (cursor_visible_ == int(visible)) return;
    curs_set(visible ? 1 : 0);
    cursor_visible_ = visible;
  }

  cchar_t to_cchar(const Cell& cell) {
    wchar_t text[2] = {wchar_t(cp437_to_unicode(cell.ch)), L'\0'};
    if (text[0] == 0) text[0] = L' ';
    const int fg = cell.attr & 0x0f;
    const int bg = (cell.attr >> 4) & 0x07;
    attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colour_) {
      short fg_colour = kCursesColour[fg & 7];
      if (fg & 8) {
        if (COLORS >= 16) {
          fg_colour += 8;
        } else {
          attrs |= A_BOLD;
        }
      }
      pair = colour_pair(fg_colour, kCursesColour[bg]);
    } else {
      if (bg != 0) attrs |= A_REVERSE;
      if (fg & 8) attrs |= A_BOLD;
    }
    cchar_t out;
    setcchar(&out, text, attrs, pair, nullptr);
    return out;
  }

  // Pairs are made as colours are first used; a terminal out of pairs shows the
  // rest in its default colours.
  short colour_pair(short fg, short bg) {
    short& pair = pairs_[fg][bg];
    if (pair == 0 && next_pair_ < COLOR_PAIRS && next_pair_ < SHRT_MAX) {
      init_pair(next_pair_, fg, bg);
      pair = next_pair_++;
    }
    return pair;
  }

  int input_fd_;
  int output_fd_;
  bool colour_;
  KeyDecoder decoder_;
  std::deque<int> keys_;
  Clock::time_point last_byte_{};
  // The queries went out just before the terminal was made.
  Clock::time_point replies_due_ = Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
  Grid wanted_;  // the grid last presented
  Grid shown_;   // what the terminal shows of it, when shown_valid_
  bool shown_valid_ = false;
  int cursor_visible_ = -1;  // unknown at start
  short pairs_[16][8] = {};
  short next_pair_ = 1;
};

}  // namespace

std::unique_ptr<Terminal> make_curses_terminal(int input_fd, int output_fd) {
  stop_real_terminal();
  if (!isatty(input_fd) || !isatty(output_fd)) cannot_start("this program runs on a terminal");
  use_utf8_locale();
  signals::install(stop_real_terminal);
  tcgetattr(input_fd, &g_session.saved);

  FILE* out = output_fd == STDOUT_FILENO ? stdout : fdopen(dup(output_fd), "w");
  FILE* in = input_fd == STDIN_FILENO ? stdin : fdopen(dup(input_fd), "r");
  const char* term = std::getenv("TERM");
  if (out == nullptr || in == nullptr || newterm(nullptr, out, in) == nullptr)
    cannot_start(std::string("cannot drive a terminal of type '") + (term ? term : "") + "'");
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  take_raw_input(input_fd);
  if (has_colors()) start_color();
  refresh();  // curses' own start (alternate screen, cleared) goes out first

  g_session.running = true;
  g_session.input_fd = input_fd;
  g_session.output_fd = output_fd;
  g_session.kitty = false;
  g_session.terminfo_reset = capability("sgr0") + capability("cnorm") + capability("rmcup");
  signals::write_bytes(output_fd, kReportsOn);
  arm_emergency_restore();
  return std::make_unique<CursesTerminal>(input_fd, output_fd, keyboard_profile(term ? term : ""));
}

std::unique_ptr<Terminal> make_real_terminal() {
  return make_curses_terminal(STDIN_FILENO, STDOUT_FILENO);
}

void stop_real_terminal() {
  if (!g_session.running) return;
  g_session.running = false;
  signals::disarm();
  signals::write_bytes(g_session.output_fd, reports_off());
  curs_set(1);
  endwin();
  tcsetattr(g_session.input_fd, TCSANOW, &g_session.saved);
  tcflush(g_session.input_fd, TCIFLUSH);  // late answers to our queries stay ours
  g_session.kitty = false;
}

}  // namespace kel::screen

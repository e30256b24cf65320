/*
 * Runs a command in a detached 80 x 25 tmux session on a server of its own, sends it keys and
 * reads its screen back as text. Every action and query is a separate tmux process, started
 * through run() with the session's socket name. Nothing of the screen is cached for the queries:
 * they capture the pane afresh, and the waits repeat such a query until it holds or time runs out.
 * Input goes through send(), which remembers the screen before an Escape and holds back the next
 * input until that screen has changed.
 */
#include "e2e/tmux_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/wait_until.h"

namespace kel::e2e {
namespace {

// The status is the exit code, or -1 when no pipe could be made or the process did not exit
// normally.
struct Result {
  int status;
  std::string output;
};

// Runs a program without a shell and collects its standard output.
Result run(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {-1, ""};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    unsetenv("TMUX");  // a server of our own even when the tests run inside tmux
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);  // whatever locale the machine running the tests has
    unsetenv("COLORTERM");           // the palette colours unless a test asks for more
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails, as when tmux is not installed; available() then sees 127 and
    // answers false. Unlike exit, _exit runs none of the exit handlers the child inherited from
    // the test process.
    _exit(127);
  }
  // While the parent held this end open, read would never report the end of the output. The output
  // is read to its end before waitpid, since a child blocked on a full pipe would never exit.
  close(out[1]);
  Result result{-1, ""};
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string terminal_type() {
  return run({"infocmp", "tmux-256color"}).status == 0 ? "tmux-256color" : "screen-256color";
}

// The characters of a UTF-8 line, each as its bytes.
std::vector<std::string> characters(std::string_view line) {
  std::vector<std::string> out;
  for (size_t i = 0; i < line.size();) {
    // Bytes of the form 10xxxxxx continue a character: E2 94 80 is taken as one character of three
    // bytes.
    size_t len = 1;
    while (i + len < line.size() && (uint8_t(line[i + len]) & 0xc0) == 0x80) ++len;
    out.emplace_back(line.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

bool TmuxSession::available() { return run({"tmux", "-V"}).status == 0; }

// The process id and the counter give each session its own socket, so tests running side by side
// do not share a server. The configuration lies beside the working directory, not in it, so the
// command starts in an empty one.
TmuxSession::TmuxSession(const std::string& command) {
  static std::atomic<int> counter{0};
  work_dir_ = (base_dir_.path() / "run").string();
  std::filesystem::create_directory(work_dir_);
  socket_ = "kelvanor-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  const std::string config = (base_dir_.path() / "tmux.conf").string();
  std::ofstream(config) << "set -g extended-keys on\n"
                           "set -s escape-time 0\n"
                           "set -g default-terminal " << terminal_type() << "\n"
                           "set -g status off\n"
                           "set -g remain-on-exit on\n";
  run({"tmux", "-L", socket_, "-f", config, "new-session", "-d", "-x", "80", "-y", "25", "-c",
       work_dir_, command});
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
}

std::string TmuxSession::tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return run(args).output;
}

// An Escape still pending is settled first, so the screen kept here is the one just before this
// Escape. It is captured before the keys go out, because afterwards the program might already have
// redrawn.
void TmuxSession::send(std::vector<std::string> send_keys, bool ends_in_escape) const {
  escape_taken();
  std::vector<std::string> before;
  if (ends_in_escape) before = screen();
  tmux(std::move(send_keys));
  if (ends_in_escape) screen_before_escape_ = std::move(before);
}

void TmuxSession::escape_taken() const {
  if (!screen_before_escape_) return;
  const std::vector<std::string> before = std::move(*screen_before_escape_);
  // Cleared before the wait, so an Escape that changes nothing is reported once and not again at
  // each later input. Any change of the screen counts as the program's answer.
  screen_before_escape_.reset();
  if (!test_support::wait_until([&] { return screen() != before; }))
    ADD_FAILURE() << "the program never acted on an Escape" << dump();
}

void TmuxSession::keys(std::initializer_list<std::string_view> names) const {
  // Each name is sent by itself, so in {"Escape", "Escape"} the second waits until the first has
  // changed the screen.
  for (std::string_view name : names) send({"send-keys", "-t", "0", std::string(name)}, name == "Escape");
}

void TmuxSession::repeat(std::string_view name, int times) const {
  for (int i = 0; i < times; ++i) keys({name});
}

void TmuxSession::type(std::string_view text) const {
  // With -l tmux takes the text literally: "Enter" is typed as five letters.
  send({"send-keys", "-t", "0", "-l", std::string(text)}, text.ends_with('\033'));
}

void TmuxSession::bytes(std::string_view raw) const {
  std::vector<std::string> args{"send-keys", "-t", "0", "-H"};
  char hex[3];
  for (char c : raw) {
    // The cast to uint8_t keeps a byte such as E2 from being sign-extended to ffffffe2 where char
    // is signed; two digits and the terminating null fill the buffer.
    std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(c)));
    args.emplace_back(hex);
  }
  send(std::move(args), raw.ends_with('\033'));
}

void TmuxSession::resize(int cols, int rows) const {
  tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::vector<std::string> TmuxSession::screen(bool colours) const {
  std::vector<std::string> args{"capture-pane", "-p", "-t", "0"};
  if (colours) args.push_back("-e");
  const std::string text = tmux(args);
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(text.substr(start, end - start));
  return rows;
}

// Rows and columns count from 1, and columns are characters, not bytes. A row outside the screen
// gives "", and a line that ends early gives a shorter text.
std::string TmuxSession::text_at(int row, int col, int len) const {
  const auto rows = screen();
  if (row < 1 || row > int(rows.size())) return "";
  const auto chars = characters(rows[row - 1]);
  std::string out;
  for (int c = col; c < col + len && c <= int(chars.size()); ++c) out += chars[c - 1];
  return out;
}

// Walks the line from the left, keeping the colours last set, and returns them on reaching the
// column. "39;49", the default colours, comes back if nothing has set others; a column past the
// end of the line gives "".
std::string TmuxSession::colours_at(int row, int col) const {
  const auto rows = screen(true);
  if (row < 1 || row > int(rows.size())) return "";
  const std::string& line = rows[row - 1];
  std::string fg = "39", bg = "49";
  int column = 0;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\033') {  // SGR: ESC [ params m
      const size_t end = line.find('m', i);
      if (end == std::string::npos) break;
      std::vector<std::string> params;
      // Running to p == end lets ESC [ m yield one empty parameter, read as 0 below: a reset.
      for (size_t p = i + 2; p <= end;) {
        const size_t stop = std::min(line.find(';', p), end);
        params.push_back(line.substr(p, stop - p));
        p = stop + 1;
      }
      for (size_t k = 0; k < params.size(); ++k) {
        const int n = params[k].empty() ? 0 : std::stoi(params[k]);
        if (n == 0) {
          fg = "39";
          bg = "49";
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) {
          fg = params[k];
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) {
          bg = params[k];
        } else if ((n == 38 || n == 48) && k + 2 < params.size()) {
          // 38;5;index or 38;2;red;green;blue
          const size_t more = params[k + 1] == "2" && k + 4 < params.size() ? 4 : 2;
          // For 48;2;0;0;170 the background becomes that whole text and k moves past its four
          // further numbers. Otherwise a colour index such as 44 would be read as a background of
          // its own.
          std::string& colour = n == 38 ? fg : bg;
          colour = params[k];
          for (size_t m = 1; m <= more; ++m) colour += ";" + params[k + m];
          k += more;
        }
      }
      i = end + 1;
      continue;
    }
    if (++column == col) return fg + ";" + bg;
    ++i;
    while (i < line.size() && (uint8_t(line[i]) & 0xc0) == 0x80) ++i;
  }
  return "";
}

std::string TmuxSession::format(std::string_view fmt) const {
  // tmux ends its answer with a newline, which goes so that callers can compare with "1" or "0".
  std::string out = tmux({"display-message", "-p", "-t", "0", std::string(fmt)});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string TmuxSession::dump() const {
  std::string out = "\nscreen:\n";
  for (const std::string& row : screen()) out += "|" + row + "\n";
  return out;
}

bool TmuxSession::shows(std::string_view text) const {
  // Searched row by row, so a text that wraps onto the next row is not found.
  for (const std::string& row : screen())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

bool TmuxSession::wait_for(std::string_view text, std::chrono::milliseconds timeout) const {
  return test_support::wait_until([&] { return shows(text); }, timeout);
}

bool TmuxSession::wait_until_gone(std::string_view text, std::chrono::milliseconds timeout) const {
  // True at once if the text is not on the screen yet, so wait for it to appear first where that
  // matters.
  return test_support::wait_until([&] { return !shows(text); }, timeout);
}

bool TmuxSession::wait_for_at(int row, int col, std::string_view text,
                              std::chrono::milliseconds timeout) const {
  // Counted in characters as text_at does; the byte length would ask for too many columns with
  // text beyond ASCII.
  const int len = int(characters(text).size());
  return test_support::wait_until([&] { return text_at(row, col, len) == text; }, timeout);
}

}  // namespace kel::e2e

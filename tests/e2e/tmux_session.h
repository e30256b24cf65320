// A private tmux server with one 80 x 25 pane, started in a fresh temporary
// directory: keys go in as tmux key names or exact bytes, the screen comes out as
// text. The server uses its own socket and configuration (extended keys on, no
// Esc delay, no status line) and is killed when the session ends.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_dir.h"
#include "support/wait_until.h"

namespace kel::e2e {

using namespace std::chrono_literals;

class TmuxSession {
 public:
  // Whether tmux can be run here.
  static bool available();

  // Runs `command` (through /bin/sh) in the pane, in a fresh empty directory.
  explicit TmuxSession(const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The pane's working directory.
  const std::string& dir() const { return work_dir_; }

  // tmux key names ("Escape", "Enter", "Down", "C-x" ...), each sent on its own.
  //
  // The program takes a lone Esc for Esc only once the line has been silent after
  // it; a key close behind would make it Alt plus that key. So whatever follows an
  // Escape (here, in type() or in bytes()) is sent only once the program has acted
  // on it: once the screen differs from the one the Escape was sent to. An Escape
  // is therefore sent only to a screen it changes, and only once the screen shows
  // what the keys before it led to (wait for that first).
  void keys(std::initializer_list<std::string_view> names) const;
  // One tmux key name sent `times` times.
  void repeat(std::string_view name, int times) const;
  // Text typed as it is.
  void type(std::string_view text) const;
  // Exact bytes, as a terminal would send them.
  void bytes(std::string_view raw) const;
  // Resizes the window (and so the pane).
  void resize(int cols, int rows) const;

  // The pane's rows (1 = top), as UTF-8 text; with SGR sequences when `colours`.
  std::vector<std::string> screen(bool colours = false) const;
  // `len` characters of a row from `col` (both 1-based, counted in characters).
  std::string text_at(int row, int col, int len) const;
  // The colours of a cell as SGR numbers, "foreground;background" ("97;47" is bright
  // white on grey, "38;2;255;255;255;48;2;170;170;170" the same in direct colour; 39
  // and 49 are the terminal's defaults).
  std::string colours_at(int row, int col) const;
  // A tmux format evaluated for the pane ("#{alternate_on}" ...).
  std::string format(std::string_view fmt) const;

  // The screen as text, a row a line, for a failure's message.
  std::string dump() const;

  // Whether `text` is on the screen now.
  bool shows(std::string_view text) const;
  // Polls the screen until `text` is on it, or `timeout` passes.
  bool wait_for(std::string_view text, std::chrono::milliseconds timeout = test_support::kStateLimit) const;
  // Polls the screen until `text` is no longer on it, or `timeout` passes.
  bool wait_until_gone(std::string_view text, std::chrono::milliseconds timeout = test_support::kStateLimit) const;
  // Polls until the characters at `row`, `col` read `text`.
  bool wait_for_at(int row, int col, std::string_view text,
                   std::chrono::milliseconds timeout = test_support::kStateLimit) const;

 private:
  std::string tmux(std::vector<std::string> args) const;
  // Sends (tmux arguments), after the program has taken an Escape sent before.
  void send(std::vector<std::string> send_keys, bool ends_in_escape) const;
  // Waits until the screen differs from the one the last Escape was sent to.
  void escape_taken() const;

  test_support::ScratchDir base_dir_{test_support::ScratchDir::kApart};  // the configuration and work_dir_
  std::string work_dir_;
  std::string socket_;
  // The screen an Escape was sent to, until the program has visibly taken it.
  mutable std::optional<std::vector<std::string>> screen_before_escape_;
};

}  // namespace kel::e2e

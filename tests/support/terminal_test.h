// Each case on a new headless terminal of type T (a RecordingTerminal or one made
// from it), with the screen services at their start: keys are scripted before a
// run, and the screens seen at the waits for a key are read after it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "services/screen/grid.h"
#include "services/screen/terminal.h"
#include "support/recording_terminal.h"

namespace kel::test_support {

template <typename T = RecordingTerminal>
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_terminal(); }

  // A new terminal and the screen state at its start (each case of a table).
  T& fresh_terminal() {
    auto terminal = std::make_unique<T>();
    terminal_ = terminal.get();
    screen::set_terminal(std::move(terminal));
    screen::reset_screen_state();
    return *terminal_;
  }

  T& keys() { return *terminal_; }
  void press(std::initializer_list<int> codes) {
    for (int code : codes) terminal_->press(code);
  }
  void press(const std::vector<int>& codes) {
    for (int code : codes) terminal_->press(code);
  }
  void type(std::string_view text) { terminal_->type(text); }

  // The screen at the last wait for a key. REQUIRES: the program waited.
  const screen::Grid& last_screen() const { return terminal_->seen.back(); }
  const std::vector<screen::Grid>& screens_seen() const { return terminal_->seen; }

 private:
  T* terminal_ = nullptr;
};

}  // namespace kel::test_support

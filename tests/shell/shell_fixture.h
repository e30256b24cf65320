// Each case runs in a fresh temporary directory, on the headless terminal, with the
// globals, the data files and the clock at their start.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "services/calendar.h"
#include "services/program.h"
#include "services/screen/grid.h"
#include "services/screen/terminal.h"
#include "support/fresh_start.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"

namespace kel::shell::testing {

using RecordingTerminal = test_support::RecordingTerminal;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace();
    terminal_ = &test_support::fresh_start<RecordingTerminal>();
  }
  void TearDown() override {
    data::close_all_files();
    data::reset_globals();
    fix_clock(std::nullopt);
    dir_.reset();
  }

  screen::HeadlessTerminal& keys() { return *terminal_; }
  void press(std::initializer_list<int> codes) {
    for (int code : codes) terminal_->press(code);
  }
  // The screen at the last wait for a key. REQUIRES: the program waited.
  const screen::Grid& last_screen() const { return terminal_->seen.back(); }
  const std::vector<screen::Grid>& screens_seen() const { return terminal_->seen; }

  // How a run of a procedure ended.
  struct Outcome {
    bool waiting = false;              // the script ran out while a key was awaited
    std::optional<int> exit_code;      // the program ended
  };
  Outcome run(const std::function<void()>& procedure) {
    Outcome outcome;
    try {
      procedure();
    } catch (const screen::ScriptExhausted&) {
      outcome.waiting = true;
    } catch (const ProgramEnd& end) {
      outcome.exit_code = end.exit_code;
    }
    return outcome;
  }

  static bool exists(const std::string& name) { return std::filesystem::exists(name); }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

 private:
  std::optional<kel::test_support::ScratchDir> dir_;
  RecordingTerminal* terminal_ = nullptr;
};

}  // namespace kel::shell::testing

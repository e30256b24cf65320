// The program without a terminal: each case in a fresh scratch directory (the
// current directory), on a new headless terminal, with no data file open and the
// globals, the status line and the clock at their start.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "data/globals.h"
#include "data/records.h"
#include "dialogs/status_line.h"
#include "services/calendar.h"
#include "services/program.h"
#include "services/screen/terminal.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"
#include "support/terminal_test.h"

namespace kel::test_support {

template <typename T = RecordingTerminal>
class HeadlessTest : public TerminalTest<T> {
 protected:
  void SetUp() override {
    dir_.emplace();
    reset_program();
    TerminalTest<T>::SetUp();
  }
  void TearDown() override {
    reset_program();
    dir_.reset();
  }

  // A fresh start within one test: for the cases of a table.
  void restart() {
    TearDown();
    SetUp();
  }

  // How a run of a procedure ended.
  struct Outcome {
    bool waiting = false;          // the script ran out while a key was awaited
    std::optional<int> exit_code;  // the program ended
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
  static void reset_program() {
    data::close_all_files();
    data::reset_globals();
    dialogs::reset_status_line();
    fix_clock(std::nullopt);
  }

  std::optional<ScratchDir> dir_;
};

}  // namespace kel::test_support

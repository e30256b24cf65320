// The real program on a real terminal (tmux): it draws, reads keys and resizes, and
// every way out leaves the shell's terminal as it was.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "e2e/tmux_session.h"

namespace kel::e2e {
namespace {

// Runs the program given as $1 with its pid in pid.txt, then tells how it ended and
// whether the terminal modes are those it found. A script rather than a shell line:
// an interactive bash drops the rest of a line whose program died of SIGINT.
constexpr const char* kRunScript =
    "ulimit -c 0\n"
    "stty -g > modes.txt\n"
    "sh -c 'echo $$ > pid.txt; exec \"$0\"' \"$1\"\n"
    "echo \"EXIT=$?\"\n"
    "stty -g | cmp -s - modes.txt && echo MODES-SAME\n";

struct CellColours {
  int row, col;
  const char* colours;  // SGR foreground;background
};

class RealTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    session_ = std::make_unique<TmuxSession>("env PS1='e2e$ ' bash --norc --noprofile");
    ASSERT_TRUE(session_->wait_for("e2e$")) << session_->dump();
  }

  // Runs the program from the shell (after `environment`, settings for it) and waits
  // for `ready` on its screen; a program that ends at once, or never shows it, fails
  // the test. False when the test is not to go on.
  bool start_program(std::string_view ready = " KELVANOR ", std::string_view environment = "") {
    std::ofstream(session_->dir() + "/run.sh") << kRunScript;
    session_->type(std::string(environment) + "sh run.sh " KELVANOR_BINARY);
    session_->keys({"Enter"});
    const auto give_up = std::chrono::steady_clock::now() + 15s;
    while (!session_->shows("EXIT=") && std::chrono::steady_clock::now() < give_up)
      if (session_->wait_for(ready, 200ms)) return !HasFailure();
    ADD_FAILURE() << (session_->shows("EXIT=") ? "the program ended at once" : "the program did not show \"" +
                                                                                 std::string(ready) + "\"")
                  << session_->dump();
    return false;
  }

  pid_t program_pid() const {
    pid_t pid = 0;
    std::ifstream(session_->dir() + "/pid.txt") >> pid;
    return pid;
  }

  // The program has ended with `status` and the terminal is as the shell left it.
  void expect_restored(int status) {
    const TmuxSession& s = *session_;
    ASSERT_TRUE(s.wait_for("EXIT=" + std::to_string(status))) << s.dump();
    EXPECT_TRUE(s.wait_for("MODES-SAME")) << "terminal modes not restored" << s.dump();
    EXPECT_EQ(s.format("#{alternate_on}"), "0") << "still on the alternate screen";
    EXPECT_EQ(s.format("#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(s.format("#{keypad_flag}"), "0") << "keypad left in application mode";
    // What the shell writes after the program is in plain text (the cells beyond it
    // may keep the program's last screen where there is no alternate screen).
    for (const std::string& row : s.screen(true)) {
      if (row.find("EXIT=") == std::string::npos) continue;
      std::string before = row.substr(0, row.find("EXIT="));
      for (const char* to_default : {"\033[39m", "\033[49m", "\033[0m"})
        for (size_t at; (at = before.find(to_default)) != std::string::npos;) before.erase(at, std::strlen(to_default));
      EXPECT_EQ(before, "") << "attributes left on: " << row;
    }

    // With the key reports left on, Ctrl-Enter would reach the shell as CSI 13;5u.
    s.type("cat -v; echo CAT-\"DONE\"");
    s.keys({"Enter"});
    s.keys({"C-Enter"});
    s.type("x");
    s.keys({"Enter", "C-d"});
    ASSERT_TRUE(s.wait_for("CAT-DONE")) << s.dump();
    EXPECT_FALSE(s.shows("13;5u")) << "key reports left on" << s.dump();
    EXPECT_FALSE(s.shows("27;5;13~")) << "key reports left on" << s.dump();
  }

  template <size_t N>
  void expect_colours(const CellColours (&cells)[N]) {
    for (const CellColours& c : cells)
      EXPECT_EQ(session_->colours_at(c.row, c.col), c.colours) << "row " << c.row << ", column " << c.col;
  }

  std::unique_ptr<TmuxSession> session_;
};

TEST_F(RealTerminalTest, TypesRedrawsAndExitsRestoringTheTerminal) {
  if (!start_program()) return;
  const TmuxSession& s = *session_;
  EXPECT_TRUE(s.wait_for_at(1, 1, " KELVANOR "));
  EXPECT_TRUE(s.wait_for_at(1, 69, "Release 1.0"));
  EXPECT_TRUE(s.wait_for_at(5, 8, "Maintain Data Base")) << s.dump();
  // The PC colours as the terminal shows them.
  const CellColours menu_colours[] = {
      {1, 1, "97;47"},   // white on grey
      {1, 11, "30;47"},  // black on grey
      {5, 8, "93;44"},   // yellow on blue
      {8, 8, "37;44"},   // grey on blue
      {7, 8, "30;47"},   // the bar
      {5, 27, "37;40"},  // grey on black: the shadow
  };
  expect_colours(menu_colours);

  // Too small: a notice, and keys are ignored until the terminal is large enough.
  s.resize(60, 20);
  ASSERT_TRUE(s.wait_for("needs a terminal of at least 80 x 25")) << s.dump();
  s.bytes("\x18");  // Ctrl-X, which asks the exit question
  s.resize(80, 25);
  ASSERT_TRUE(s.wait_for_at(1, 1, " KELVANOR ")) << s.dump();
  EXPECT_TRUE(s.wait_for_at(5, 8, "Maintain Data Base")) << s.dump();
  EXPECT_FALSE(s.shows("Exit Program?")) << "a key pressed while too small was taken";

  // Ctrl-X stands in for Ctrl-Esc: straight to the exit question.
  s.bytes("\x18");
  ASSERT_TRUE(s.wait_for("Exit Program?")) << s.dump();
  const CellColours prompt_colours[] = {
      {12, 32, "97;41"},  // white on red
      {12, 47, "93;41"},  // yellow on red
      {12, 50, "31;41"},  // red on red: the hidden entries
  };
  expect_colours(prompt_colours);
  s.keys({"Right"});
  ASSERT_TRUE(s.wait_for_at(12, 47, "Yes")) << s.dump();
  s.keys({"Enter"});
  expect_restored(0);
}

// The Linux console has no alternate screen: what the program drew last stays on
// it after the program, and that is the cleared screen.
TEST_F(RealTerminalTest, ExitLeavesTheScreenClearedWithoutAnAlternateScreen) {
  if (!start_program(" KELVANOR ", "TERM=linux ")) return;
  const TmuxSession& s = *session_;
  ASSERT_TRUE(s.wait_for("Maintain Data Base")) << s.dump();
  s.keys({"C-x", "y", "Enter"});
  expect_restored(0);
  for (const char* drawn : {"KELVANOR", "Maintain Data Base", "Exit Program?", "\u2591"})
    EXPECT_FALSE(s.shows(drawn)) << drawn << " left on the screen" << s.dump();
}

// Where the terminal says it has direct colour, the PC colours are drawn with their
// own values: white on grey reads as it did on the PC, whatever the palette.
TEST_F(RealTerminalTest, DirectColourWhereTheTerminalHasIt) {
  if (!start_program(" KELVANOR ", "COLORTERM=truecolor ")) return;
  const TmuxSession& s = *session_;
  ASSERT_TRUE(s.wait_for_at(5, 8, "Maintain Data Base")) << s.dump();
  const CellColours direct[] = {
      {1, 1, "38;2;255;255;255;48;2;170;170;170"},  // white on grey
      {5, 8, "38;2;255;255;85;48;2;0;0;170"},       // yellow on blue
      {5, 27, "38;2;170;170;170;48;2;0;0;0"},       // grey on black: the shadow
  };
  expect_colours(direct);
  s.keys({"C-x", "y", "Enter"});
  expect_restored(0);
}

// XTerm's answer to the device attributes query, arriving as input would, moves
// nothing: the bar stays on the first entry and no key is taken from it.
TEST_F(RealTerminalTest, ALongAnswerFromTheTerminalIsNoKey) {
  if (!start_program()) return;
  const TmuxSession& s = *session_;
  ASSERT_TRUE(s.wait_for_at(7, 8, "     Software     ")) << s.dump();
  s.bytes("\033[?64;1;2;6;9;15;16;17;18;21;22;28c");
  s.keys({"Enter"});  // runs the entry under the bar
  ASSERT_TRUE(s.wait_for("Software Registration")) << s.dump();
  s.keys({"C-x"});
  ASSERT_TRUE(s.wait_for_at(7, 8, "     Software     ")) << s.dump();
  s.keys({"C-x", "y", "Enter"});
  expect_restored(0);
}

struct ModifiedKeyCase {
  const char* name;
  std::string_view bytes;
};

// Every form in which Ctrl-Esc can arrive asks "Exit Program?" at the main menu.
TEST_F(RealTerminalTest, CtrlEscInEveryFormReachesTheProgram) {
  const ModifiedKeyCase cases[] = {
      {"Ctrl-X fallback", "\x18"},
      {"CSI u", "\033[27;5u"},
      {"modifyOtherKeys", "\033[27;5;27~"},
      {"CSI u with Caps Lock", "\033[27;69u"},
  };
  if (!start_program()) return;
  const TmuxSession& s = *session_;
  for (const ModifiedKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    s.bytes(c.bytes);
    ASSERT_TRUE(s.wait_for("Exit Program?")) << s.dump();
    s.keys({"Escape"});  // No
    ASSERT_TRUE(s.wait_until_gone("Exit Program?")) << s.dump();
  }
  s.keys({"C-x", "y", "Enter"});
  expect_restored(0);
}

struct WayOut {
  const char* name;
  int signal;
  int status;         // as the shell reports it
  bool closes_files;  // so that SQLite folds its -wal and -shm files back
};
void PrintTo(const WayOut& way, std::ostream* os) { *os << way.name; }

class WayOutTest : public RealTerminalTest, public testing::WithParamInterface<WayOut> {};

TEST_P(WayOutTest, RestoresTheTerminal) {
  if (!start_program()) return;
  ASSERT_EQ(kill(program_pid(), GetParam().signal), 0);
  expect_restored(GetParam().status);
  if (!GetParam().closes_files) return;  // a crash leaves the logs to the next start
  for (const auto& entry : std::filesystem::directory_iterator(session_->dir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".DAT-"), std::string::npos) << name << " left beside its data file";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, WayOutTest,
                         testing::Values(WayOut{"SIGTERM", SIGTERM, 128 + SIGTERM, true},
                                         WayOut{"SIGHUP", SIGHUP, 128 + SIGHUP, true},
                                         WayOut{"SIGINT", SIGINT, 128 + SIGINT, true},
                                         WayOut{"crash", SIGSEGV, 128 + SIGSEGV, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A data file that cannot be opened stops the program; Esc there ends it with exit
// code 1.
TEST_F(RealTerminalTest, ExitCodeOneRestoresTheTerminal) {
  std::ofstream(session_->dir() + "/SWCAT010.DAT") << "not a data file\n";
  if (!start_program("Press Esc to quit program")) return;
  session_->keys({"Escape"});
  expect_restored(1);
}

}  // namespace
}  // namespace kel::e2e

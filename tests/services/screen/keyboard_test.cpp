/*
 * Checks how blocking and polling key reads, the stop box and the alert list behave when a script
 * supplies the keys. Tests queue keys first and then call the code, because a wait with none left
 * throws ScriptExhausted. One terminal keeps the screens shown during waits, another logs the
 * order of its calls. The grid, key code and alerts live outside the test bodies, so a case
 * needing a clean start installs a new terminal.
 */
#include <memory>
#include <optional>
#include <string>

#include "screen_fixture.h"
#include "services/program.h"

namespace kel::screen::testing {
namespace {

class KeyboardTest : public ScreenTest {
 protected:
  // How STOP ended: nullopt when it returned.
  static std::optional<int> run_stop(std::string_view message) {
    try {
      stop(message);
    } catch (const ProgramEnd& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }
};

TEST_F(KeyboardTest, StopShowsItsBoxAndWaitsForEscOrEnter) {
  struct Case {
    std::vector<int> keys;
    std::optional<int> exit_code;
  };
  const Case kCases[] = {
      {{key::Esc}, 1},
      {{key::CtrlEsc}, 1},
      {{key::Enter}, std::nullopt},
      {{key::CtrlEnter}, std::nullopt},
      {{'x', key::Tab, key::Down, key::Enter}, std::nullopt},  // other keys are ignored
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys.front());
    SnapshotTerminal& terminal = fresh_terminal();
    for (int k : c.keys) terminal.press(k);
    paint_pattern();
    set_cursor(2, 2);
    // Taken after the pattern is painted, so a cell the box fails to put back differs from its
    // neighbours and shows up.
    const auto before = cells();
    EXPECT_EQ(run_stop("Disk full"), c.exit_code);
    EXPECT_EQ(terminal.pending(), 0u);
    EXPECT_EQ(cells(), before);  // restored, also when the program ends through it
    EXPECT_TRUE(grid().cursor.visible);
    // One screen per key: an ignored key leads to another wait, so the last case records four.
    ASSERT_EQ(terminal.seen.size(), c.keys.size());
    const Grid& shown = terminal.seen.front();
    // The corners sit at columns 16 and 65, which leaves columns 17 to 64, 48 cells, for the
    // centred text.
    EXPECT_EQ(shown.text(10, 16, 1), "\xDA");
    EXPECT_EQ(shown.text(16, 65, 1), "\xD9");
    EXPECT_EQ(shown.text(12, 17, 48), center("'Disk full'", 48));
    EXPECT_EQ(shown.text(14, 17, 48), center("Press Esc to quit program, Enter to continue", 48));
    EXPECT_FALSE(shown.cursor.visible);
  }
}

TEST_F(KeyboardTest, StopCutsTheMessageTo46Characters) {
  press({key::Enter});
  run_stop(std::string(50, 'm'));
  // 46 characters and two quotes fill the 48 columns exactly.
  EXPECT_EQ(last_screen().text(12, 17, 48), "'" + std::string(46, 'm') + "'");
}

TEST_F(KeyboardTest, AskTakesAKeyAndSetsKeycode) {
  press({'q'});
  EXPECT_EQ(ask(), 'q');
  EXPECT_EQ(keycode(), 'q');
  set_keycode(0);
  EXPECT_EQ(keycode(), 0);
  EXPECT_THROW(ask(), ScriptExhausted);  // the end of the script is visible
}

TEST_F(KeyboardTest, KeyboardSeesOnlyKeysAlreadyWaiting) {
  keys().press('a');  // pressed when the program next waits
  EXPECT_EQ(keyboard(), 0);
  // Replaces the terminal, so the unread 'a' cannot be what ask() returns below.
  fresh_terminal().typeahead('b');
  EXPECT_EQ(keyboard(), 'b');
  EXPECT_EQ(keyboard(), 'b');  // not taken
  EXPECT_EQ(ask(), 'b');
  EXPECT_EQ(keyboard(), 0);

  keys().press_after_polls(key::Esc, 2);
  EXPECT_EQ(keyboard(), 0);
  EXPECT_EQ(keyboard(), 0);
  EXPECT_EQ(keyboard(), key::Esc);
}

// Records what the program asks of the terminal, in order.
class LoggingTerminal : public HeadlessTerminal {
 public:
  void present(const Grid&) override { log += 'P'; }
  int read_key() override {
    log += 'R';
    return HeadlessTerminal::read_key();
  }
  int poll_key() override {
    log += 'K';
    return HeadlessTerminal::poll_key();
  }
  std::string log;
};

TEST_F(KeyboardTest, TheScreenIsShownBeforeEveryWaitAndNotWhenPolling) {
  auto owned = std::make_unique<LoggingTerminal>();
  // Taken before the move, since the log is read after ownership has passed on.
  LoggingTerminal& t = *owned;
  set_terminal(std::move(owned));
  t.press('a');
  t.press(key::Enter);
  t.press(key::Enter);
  keyboard();
  ask();
  Str<3> text;
  Screen s(screen_of({entry(var(text))}));
  s.accept();
  stop("message");
  // K is keyboard(), which shows nothing; ask(), accept() and stop() then add one PR each.
  EXPECT_EQ(t.log, "KPRPRPR");
}

TEST_F(KeyboardTest, AlertsHoldSixteenKeysOrRanges) {
  // A range takes one slot, so this and the fifteen function keys fill all sixteen; PgUp is
  // alerted only through the range.
  alert(key::Home, key::Down);
  for (int k = 1; k <= 15; ++k) alert(key::f(k));
  alert(key::CtrlEsc);  // the seventeenth is not kept
  EXPECT_TRUE(alerted(key::PgUp));
  EXPECT_TRUE(alerted(key::f(15)));
  EXPECT_FALSE(alerted(key::CtrlEsc));
  EXPECT_FALSE(alerted(key::PgDn));
  alert_clear();
  EXPECT_FALSE(alerted(key::Up));
}

TEST_F(KeyboardTest, AFreshHeadlessTerminalStartsFromAClearState) {
  // Each piece of state is made dirty first, otherwise the checks after use_headless() would pass
  // without a reset.
  alert(key::Esc);
  set_keycode(key::Enter);
  set_cursor(3, 3);
  grid().at(1, 1) = {'x', 0x4F};
  keys().beep();
  HeadlessTerminal& t = use_headless();
  EXPECT_FALSE(alerted(key::Esc));
  EXPECT_EQ(keycode(), 0);
  EXPECT_FALSE(grid().cursor.visible);
  EXPECT_EQ(grid().at(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(t.beeps(), 0);
  beep();
  EXPECT_EQ(t.beeps(), 1);
}

}  // namespace
}  // namespace kel::screen::testing

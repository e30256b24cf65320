#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/fixed_string.h"
#include "services/screen/keys.h"
#include "support/screen_cells.h"
#include "shell/shell_fixture.h"
#include "dialogs/status_line.h"

namespace kel::shell {
namespace {

using test_support::Cells;
using test_support::divider;
using test_support::expect_cells;
using test_support::frame_bottom;
using test_support::frame_top;
using test_support::repeat;

constexpr int kShade = 0xB0;
const std::string kDataFiles[] = {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT",
                                  "SWUSE010.DAT", "SWSBS010.DAT"};

class MainMenuTest : public testing::ShellTest {
 protected:
  // The bar (black on grey) is over the entry of the given screen row, col 8 or 30.
  static bool bar_on(const screen::Grid& g, int row, int col) { return g.at(row, col).attr == 0x70; }
  static bool asks_exit(const screen::Grid& g) { return g.text(12, 32, 13) == "Exit Program?"; }
};

TEST_F(MainMenuTest, FirstRunCreatesTheFilesAndShowsTheMenu) {
  const Outcome outcome = run(KELVANOR);
  ASSERT_TRUE(outcome.waiting);
  for (const std::string& name : kDataFiles) EXPECT_TRUE(exists(name)) << name;
  EXPECT_EQ(dialogs::status_text(), center("Opening KELVANOR Data Files", 80));
  EXPECT_FALSE(dialogs::status_screen_open());
  ASSERT_EQ(screens_seen().size(), 1u) << "the files open without any prompt";

  const std::string shade(1, char(kShade));
  const Cells kCells[] = {
      // Title row.
      {1, 1, " KELVANOR ", 0x7F},
      {1, 11, "- Software Tracking System" + repeat(32, ' ') + "Release 1.0 ", 0x70},
      // Background, and its edges beside the panels and shadows.
      {2, 1, repeat(80, char(kShade)), 0x70},
      {3, 1, repeat(80, char(kShade)), 0x70},
      {24, 1, repeat(80, char(kShade)), 0x70},
      {4, 27, shade, 0x70},
      {12, 7, shade, 0x70},
      {14, 27, shade, 0x70},
      {22, 7, shade, 0x70},
      {6, 75, shade, 0x70},
      {20, 29, shade, 0x70},
      {13, 1, repeat(28, char(kShade)), 0x70},
      // "Maintain Data Base": frame, heading, divider, entries (bar on the first).
      {4, 7, frame_top(20), 0x17},
      {5, 7, "\xB3", 0x17},
      {5, 8, "Maintain Data Base", 0x1E},
      {5, 26, "\xB3", 0x17},
      {6, 7, divider(20), 0x17},
      {7, 8, center("Software", 18), 0x70},
      {8, 8, center("Publishers", 18), 0x17},
      {9, 8, center("System/Users", 18), 0x17},
      {10, 8, center("Categories", 18), 0x17},
      {11, 7, frame_bottom(20), 0x17},
      {5, 27, " ", 0x07},
      {11, 27, " ", 0x07},
      {12, 8, repeat(20, ' '), 0x07},
      // "List Data Base".
      {14, 7, frame_top(20), 0x17},
      {15, 8, "  ", 0x17},
      {15, 10, "List Data Base", 0x1E},
      {15, 24, "  ", 0x17},
      {16, 7, divider(20), 0x17},
      {17, 8, center("Software", 18), 0x17},
      {18, 8, center("Publishers", 18), 0x17},
      {19, 8, center("System/Users", 18), 0x17},
      {20, 8, center("Categories", 18), 0x17},
      {21, 7, frame_bottom(20), 0x17},
      {15, 27, " ", 0x07},
      {22, 8, repeat(20, ' '), 0x07},
      // "Special Reports", with its blank spacer rows.
      {6, 29, frame_top(46), 0x17},
      {7, 30, repeat(15, ' '), 0x17},
      {7, 45, "Special Reports", 0x1E},
      {8, 29, divider(46), 0x17},
      {9, 30, center("Software Support Listing by Software", 44), 0x17},
      {10, 30, center("Software Support Listing by System/Users", 44), 0x17},
      {11, 29, "\xB3" + repeat(44, ' ') + "\xB3", 0x17},
      {12, 30, center("Software by Publishers", 44), 0x17},
      {13, 30, center("Software by System/Users", 44), 0x17},
      {14, 30, center("Software by Categories", 44), 0x17},
      {15, 30, repeat(44, ' '), 0x17},
      {16, 30, center("System/Users by Software", 44), 0x17},
      {17, 30, repeat(44, ' '), 0x17},
      {18, 30, center("Software Valuation Listing", 44), 0x17},
      {19, 29, frame_bottom(46), 0x17},
      {7, 75, " ", 0x07},
      {19, 75, " ", 0x07},
      {20, 30, repeat(46, ' '), 0x07},
      // The notice line leaves the ends of row 25 blank.
      {25, 1, repeat(8, ' '), 0x70},
      {25, 74, repeat(7, ' '), 0x70},
  };
  const screen::Grid& g = last_screen();
  for (const Cells& c : kCells) expect_cells(g, c);
  EXPECT_NE(g.at(25, 9).ch, ' ');
  EXPECT_NE(g.at(25, 73).ch, ' ');
  for (int col = 9; col <= 73; ++col) EXPECT_EQ(g.at(25, col).attr, 0x70);
  EXPECT_FALSE(g.cursor.visible);
}

// Keys at the menu, and what the user sees at the wait that follows.
TEST_F(MainMenuTest, LeavingTheMenuAsksFirst) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int prompts;      // times "Exit Program?" was asked (one beep each)
    bool asking;      // the question is on the screen at the end
    int bar_row;      // row of the bar in the first panel at the end, 0 if not checked
  };
  const Case kCases[] = {
      {"esc asks", {key::Esc}, 1, true, 0},
      {"ctrl-esc asks at once", {key::CtrlEsc}, 1, true, 0},
      {"no returns to the menu", {key::Esc, key::Enter}, 1, false, 7},
      {"esc at the question returns", {key::Esc, key::Esc}, 1, false, 7},
      {"a second esc asks again", {key::Esc, key::Enter, key::Esc}, 2, true, 0},
      {"ctrl-esc then no runs nothing", {key::Down, key::CtrlEsc, key::Enter}, 1, false, 0},
      {"the bar returns to the entry last chosen, not where it stood",
       {key::Down, key::Down, key::Esc, key::Enter},
       1,
       false,
       7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    data::close_all_files();
    screen::reset_screen_state();
    auto& terminal = dynamic_cast<testing::RecordingTerminal&>(screen::terminal());
    terminal.seen.clear();
    const int beeps_before = terminal.beeps();
    for (int k : c.keys) terminal.press(k);
    ASSERT_TRUE(run(MAINMENU).waiting);
    EXPECT_EQ(terminal.beeps() - beeps_before, c.prompts);
    const screen::Grid& g = last_screen();
    EXPECT_EQ(asks_exit(g), c.asking);
    if (!c.asking) {
      EXPECT_EQ(g.text(5, 8, 18), "Maintain Data Base") << "the menu is on top";
    }
    if (c.bar_row) {
      for (int row = 7; row <= 10; ++row) EXPECT_EQ(bar_on(g, row, 8), row == c.bar_row) << row;
    }
  }
}

TEST_F(MainMenuTest, YesEndsTheRunOnABlankDosScreen) {
  const std::vector<int> kYes[] = {{key::Esc, key::Right, key::Enter},
                                   {key::CtrlEsc, 'y', key::Enter}};
  for (const std::vector<int>& yes : kYes) {
    for (int k : yes) keys().press(k);
    const Outcome outcome = run(KELVANOR);
    EXPECT_FALSE(outcome.waiting);
    EXPECT_FALSE(outcome.exit_code);
    const screen::Grid& g = screen::grid();
    for (int row = 1; row <= screen::kRows; ++row)
      for (int col = 1; col <= screen::kCols; ++col) {
        ASSERT_EQ(g.at(row, col).ch, ' ') << row << "," << col;
        ASSERT_EQ(g.at(row, col).attr, 0x07) << row << "," << col;
      }
    data::close_all_files();
  }
}

// Each entry runs its procedure, seen by the screen it opens: the selection
// screens show their title at row 3, the reports wait for their destination with
// their title set.
TEST_F(MainMenuTest, EachEntryRunsItsProcedure) {
  struct Case {
    std::vector<int> keys;
    const char* selection_title;  // or nullptr
    const char* report_title;     // or nullptr
  };
  auto downs = [](int n) { return std::vector<int>(size_t(n), key::Down); };
  auto then_enter = [](std::vector<int> keys) {
    keys.push_back(key::Enter);
    return keys;
  };
  const Case kCases[] = {
      {{key::Enter}, "Software Registration Information", nullptr},
      {then_enter(downs(1)), "Publisher Information", nullptr},
      {then_enter(downs(2)), "System/User Information", nullptr},
      {{'c', key::Enter}, "Software Category Codes", nullptr},
      {then_enter(downs(4)), nullptr, "Software Registration Listing"},
      {then_enter(downs(5)), nullptr, "Publisher Information Listing"},
      {then_enter(downs(6)), nullptr, "System/User Listing"},
      {then_enter(downs(7)), nullptr, "Software Category Listing"},
      {then_enter(downs(8)), nullptr, "Software Support Listing by Software"},
      // The support listing by system/user asks for its limits first.
      {then_enter(downs(9)), nullptr, "Software Support Listing by System/Users"},
      {then_enter(downs(10)), nullptr, "Software by Publishers"},
      {then_enter(downs(11)), nullptr, "Software by System/Users"},
      {then_enter(downs(12)), nullptr, "Software by Categories"},
      {then_enter(downs(13)), nullptr, "System/Users by Software"},
      {{key::End, key::Enter}, nullptr, "Software Valuation Listing"},
      {{key::Down, key::CtrlEnter}, "Publisher Information", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.selection_title ? c.selection_title : c.report_title);
    data::close_all_files();
    data::reset_globals();
    dialogs::reset_status_line();
    screen::reset_screen_state();
    for (int k : c.keys) keys().press(k);
    ASSERT_TRUE(run(MAINMENU).waiting);
    if (c.selection_title) {
      EXPECT_EQ(last_screen().text(3, 6, int(std::string(c.selection_title).size())),
                std::string(c.selection_title));
    } else {
      EXPECT_EQ(std::string(data::REPORT_TITLE.trimmed()), c.report_title);
    }
  }
}

TEST_F(MainMenuTest, CtrlEnterRunsTheEntryOnceAsEnterDoes) {
  for (int choose : {int(key::Enter), int(key::CtrlEnter)}) {
    SCOPED_TRACE(choose);
    data::close_all_files();
    screen::reset_screen_state();
    press({key::Down, choose, 'x'});
    ASSERT_TRUE(run(MAINMENU).waiting);
    EXPECT_EQ(last_screen().text(5, 8, 18), "Maintain Data Base") << "back on the menu";
    EXPECT_TRUE(bar_on(last_screen(), 8, 8));
  }
}

// The key that leaves a called procedure is that procedure's: the menu comes back
// with the bar where it was, and does not ask "Exit Program?".
TEST_F(MainMenuTest, LeavingAnEntryReturnsToTheMenu) {
  for (int leave : {int(key::Esc), int(key::CtrlEsc), int('x')}) {
    SCOPED_TRACE(leave);
    data::close_all_files();
    screen::reset_screen_state();
    const int beeps = keys().beeps();
    press({key::Down, key::Down, key::Enter, leave});
    ASSERT_TRUE(run(MAINMENU).waiting);
    EXPECT_FALSE(asks_exit(last_screen()));
    EXPECT_EQ(keys().beeps(), beeps);
    EXPECT_EQ(last_screen().text(5, 8, 18), "Maintain Data Base");
    EXPECT_TRUE(bar_on(last_screen(), 9, 8));
  }
}

// Both left panels have entries of the same texts: the bar comes back on the one
// chosen, not on the first of that text.
TEST_F(MainMenuTest, TheBarReturnsToTheChosenOfTwoEntriesWithOneText) {
  for (int down : {3, 7}) {  // "Categories" to maintain, "Categories" to list
    SCOPED_TRACE(down);
    data::close_all_files();
    screen::reset_screen_state();
    for (int i = 0; i < down; ++i) keys().press(key::Down);
    press({key::Enter, key::Esc});
    ASSERT_TRUE(run(MAINMENU).waiting);
    EXPECT_EQ(bar_on(last_screen(), 10, 8), down == 3);
    EXPECT_EQ(bar_on(last_screen(), 20, 8), down == 7);
  }
}

TEST_F(MainMenuTest, EveryPassStartsWithNoModeAndTheBarOnTheLastChoice) {
  // Publishers, leave its selection screen through "eXit" (which leaves the mode
  // behind), then ask to exit and decline: the bar is back on Publishers; Enter
  // there opens the selection screen with no mode shown.
  press({key::Down, key::Enter, 'x', key::Esc, key::Enter});
  ASSERT_TRUE(run(MAINMENU).waiting);
  const screen::Grid& menu = last_screen();
  EXPECT_TRUE(bar_on(menu, 8, 8));
  EXPECT_FALSE(bar_on(menu, 7, 8));
  EXPECT_TRUE(data::SELECT_MODE.blank());

  data::close_all_files();
  screen::reset_screen_state();
  press({key::Down, key::Enter, 'x', key::Enter});
  ASSERT_TRUE(run(MAINMENU).waiting);
  EXPECT_EQ(last_screen().text(3, 6, 21), "Publisher Information");
  EXPECT_EQ(last_screen().text(4, 70, 8), "Add     ") << "the mode menu starts on its first choice";
  EXPECT_TRUE(data::SELECT_MODE.blank());
}

}  // namespace
}  // namespace kel::shell

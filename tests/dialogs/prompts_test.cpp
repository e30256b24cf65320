/*
 * Drives two yes/no prompts with queued keys and checks their answers, their beep, their drawing
 * and the screen they leave behind. One table holds what differs between the prompts, and each
 * test loops over it, so a new prompt needs just a new row. Keys are pressed before run(): with
 * Enter or Esc queued the prompt finishes, without either it is still waiting and last_screen()
 * shows it open. Screen state is reset for each pass because the passes share one fixture.
 */
#include "dialogs/prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/screen/keys.h"
#include "services/screen/window.h"
#include "support/screen_cells.h"
#include "shell/shell_fixture.h"

namespace kel::dialogs {
namespace {

using test_support::Cells;
using test_support::expect_cells;
using test_support::repeat;

struct Prompt {
  const char* name;
  uint8_t (*ask)();
  int top;  // screen row of the window; the window starts at column 23
  const char* question;
  int question_col;  // screen columns
  // The answer is three columns wide and starts two blanks after the question: "Exit Program?"
  // fills 32 to 44, the answer 47 to 49.
  int answer_col;
};
const Prompt kPrompts[] = {
    {"EXITYN", EXITYN, 11, "Exit Program?", 32, 47},
    {"DELETEYN", DELETEYN, 10, "Delete This Record?", 29, 50},
};

class PromptTest : public shell::testing::ShellTest {
 protected:
  // A screen of varied characters and colours for the prompt to cover.
  void paint_background() {
    screen::Window w(1, 1, screen::kRows, screen::kCols, 0x1E, false);
    // Neighbouring rows differ in both letter and colour (row 1 is B in 0x1E, row 2 is C in 0x2F),
    // so a cell restored from the wrong row shows up.
    for (int row = 1; row <= screen::kRows; ++row)
      w.show(row, 1, std::string(80, char('A' + row % 26)), row % 2 ? 0x1E : 0x2F);
  }
};

TEST_F(PromptTest, OnlyYesConfirmedWithEnterAnswersYes) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    uint8_t result;
  };
  const Case kCases[] = {
      {"enter at once", {key::Enter}, 0},
      {"esc at once", {key::Esc}, 0},
      {"yes then esc", {key::Right, key::Esc}, 0},
      {"yes then enter", {key::Right, key::Enter}, 1},
      {"letter y then enter", {'y', key::Enter}, 1},
      {"round to no again", {key::Right, key::Right, key::Enter}, 0},
      {"letter n after yes", {'Y', 'n', key::Enter}, 0},
  };
  for (const Prompt& p : kPrompts) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.name);
      screen::reset_screen_state();
      paint_background();
      const screen::Grid before = screen::grid();
      // The count runs on from case to case, so only the difference belongs to this prompt.
      const int beeps = keys().beeps();
      for (int k : c.keys) keys().press(k);
      // Neither answer is 2, so a result that was never assigned fails the comparison.
      uint8_t result = 2;
      ASSERT_FALSE(run([&] { result = p.ask(); }).waiting);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(keys().beeps() - beeps, 1);
      // Whatever the answer, each cell must be back as it was, under the box and its shadow too.
      for (int row = 1; row <= screen::kRows; ++row)
        for (int col = 1; col <= screen::kCols; ++col)
          ASSERT_EQ(screen::grid().at(row, col), before.at(row, col)) << row << "," << col;
    }
  }
}

TEST_F(PromptTest, RedBoxWithShadowOverTheCoveredScreen) {
  for (const Prompt& p : kPrompts) {
    SCOPED_TRACE(p.name);
    screen::reset_screen_state();
    paint_background();
    const screen::Grid before = screen::grid();
    // No key is queued, so the prompt stops waiting with its box still drawn.
    ASSERT_TRUE(run(p.ask).waiting);
    const screen::Grid& g = last_screen();
    const int top = p.top, mid = p.top + 1, bottom = p.top + 2, shadow = p.top + 3;
    const Cells kCells[] = {
        {top, 23, test_support::frame_top(36), 0x4F},
        {mid, 23, "\xB3", 0x4F},
        {mid, 24, repeat(p.question_col - 24, ' '), 0x4F},
        {mid, p.question_col, p.question, 0x4F},
        {mid, p.answer_col, "No ", 0x4E},
        {mid, 58, "\xB3", 0x4F},
        {bottom, 23, test_support::frame_bottom(36), 0x4F},
    };
    for (const Cells& c : kCells) expect_cells(g, c);
    // The entries between the answer and the frame cannot be seen.
    for (int col = p.answer_col + 3; col <= 57; ++col) {
      // The low four bits are the foreground and the high four the background; text is invisible
      // when they match, as in 0x44.
      const int fg = g.at(mid, col).attr & 0x0F, bg = g.at(mid, col).attr >> 4;
      EXPECT_TRUE(g.at(mid, col).ch == ' ' || fg == bg) << "col " << col;
    }
    // The shadow keeps the characters below it, grey on black; the two corners
    // beside it are not covered at all.
    for (int col = 24; col <= 59; ++col)
      EXPECT_EQ(g.at(shadow, col), (screen::Cell{before.at(shadow, col).ch, 0x07})) << col;
    // The box ends at column 58, so its shadow falls on column 59, starting one row below the top.
    for (int row = mid; row <= shadow; ++row)
      EXPECT_EQ(g.at(row, 59), (screen::Cell{before.at(row, 59).ch, 0x07})) << row;
    EXPECT_EQ(g.at(top, 59), before.at(top, 59));
    EXPECT_EQ(g.at(shadow, 23), before.at(shadow, 23));
  }
}

TEST_F(PromptTest, TheAnswerFieldShowsTheEntryUnderTheBar) {
  for (const Prompt& p : kPrompts) {
    SCOPED_TRACE(p.name);
    screen::reset_screen_state();
    // Without an Enter the prompt stays open on the entry moved to.
    keys().press(key::Right);
    ASSERT_TRUE(run(p.ask).waiting);
    EXPECT_EQ(last_screen().text(p.top + 1, p.answer_col, 3), "Yes");
  }
}

}  // namespace
}  // namespace kel::dialogs

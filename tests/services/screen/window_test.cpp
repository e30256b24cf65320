/*
 * Checks what a window draws on the screen grid and what is left there once it closes. A saving
 * window puts back the cells and cursor it found when it is destroyed, so the tests end windows by
 * scope or by resetting a pointer and compare snapshots of the cells. Drawing calls take positions
 * counted from 1 within the window, the grid from 1 on the screen: screen row = top row + window
 * row - 1.
 */
#include "services/screen/window.h"

#include <memory>
#include <optional>

#include "screen_fixture.h"

namespace kel::screen::testing {
namespace {

class WindowTest : public ScreenTest {};

TEST_F(WindowTest, ASavingWindowPutsBackEveryCellAndTheCursor) {
  paint_pattern();
  set_cursor(3, 4);
  const auto before = cells();
  {
    Window w(5, 10, 8, 30, 0x17, true);
    for (int r = 5; r <= 12; ++r)
      for (int c = 10; c <= 39; ++c) EXPECT_EQ(grid().at(r, c), (Cell{' ', 0x17})) << r << "," << c;
    w.box(1, 1, 8, 30, 0x1E, BoxStyle::Double);
    w.show(2, 2, "inside");
    // Hidden while the window is open, so the checks below cover the cursor's visibility as well
    // as its place.
    hide_cursor();
  }
  EXPECT_EQ(cells(), before);
  EXPECT_TRUE(grid().cursor.visible);
  EXPECT_EQ(grid().cursor.row, 3);
  EXPECT_EQ(grid().cursor.col, 4);
}

TEST_F(WindowTest, NestedWindowsCloseInReverseOrder) {
  paint_pattern();
  const auto original = cells();
  auto outer = std::make_unique<Window>(2, 2, 10, 50, 0x17, true);
  outer->show(3, 3, "outer text");
  const auto with_outer = cells();
  auto inner = std::make_unique<Window>(6, 20, 10, 50, 0x4F, true);  // overlaps the outer one
  inner->show(1, 1, "inner");
  // The inner window overlaps the outer one in rows 6 to 11, columns 20 to 51. What it puts back
  // there includes the outer's cells, so it has to close first.
  inner.reset();
  EXPECT_EQ(cells(), with_outer);
  outer.reset();
  EXPECT_EQ(cells(), original);
}

// Opening still blanks the area in the window's colour; without saving, those blanks stay after
// the close.
TEST_F(WindowTest, AWindowThatDoesNotSaveLeavesItsCells) {
  paint_pattern();
  { Window dos(1, 1, kRows, kCols, 0x07, false); }
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(grid().row_text(r), std::string(kCols, ' '));
  EXPECT_EQ(grid().at(25, 80).attr, 0x07);
}

TEST_F(WindowTest, AWindowThatKeepsItsAreaDrawsOnlyWhatItIsToldAndStillPutsBackEveryCell) {
  paint_pattern();
  const auto before = cells();
  {
    Window w(5, 10, 8, 30, 0x3F, true, Cover::Keep);
    EXPECT_EQ(cells(), before);
    w.show(2, 2, "inside");
    EXPECT_EQ(grid().at(6, 11), (Cell{'i', 0x3F}));
    // The snapshot runs row by row from index 0: with 80 columns, (7, 12) is 6 * 80 + 11 = 491.
    EXPECT_EQ(grid().at(7, 12), before[size_t((7 - 1) * kCols + 12 - 1)]);
  }
  EXPECT_EQ(cells(), before);
}

TEST_F(WindowTest, ShadowKeepsTheCoveredCharactersInItsColour) {
  paint_pattern();
  const Cell covered = grid().at(8, 12);
  Window w(5, 10, 6, 20, 0x4F, true);
  // Window cell (4, 3) is screen row 5 + 4 - 1 = 8, column 10 + 3 - 1 = 12. Opening blanked it, so
  // the character shown in the shadow must come from the saved cells.
  w.shadow_over(4, 3, 1, 5);
  EXPECT_EQ(grid().at(8, 12), (Cell{covered.ch, 0x07}));
  EXPECT_EQ(w.under(4, 3), covered);
}

struct DrawCase {
  const char* name;
  void (*draw)(Window&);
  int row;  // window row checked
  std::string text;  // from window column 1
  // Empty when the case does not check the colour.
  std::optional<int> attr;
};

// These run in a window of 3 rows by 10 columns, so text shown from column 8 keeps three
// characters. A positive last argument scrolls up, a negative one down.
const DrawCase kDrawCases[] = {
    {"single box top", [](Window& w) { w.box(1, 1, 3, 6); }, 1, "\xDA\xC4\xC4\xC4\xC4\xBF", 0x17},
    {"single box side", [](Window& w) { w.box(1, 1, 3, 6); }, 2, "\xB3    \xB3", 0x17},
    {"single box bottom", [](Window& w) { w.box(1, 1, 3, 6); }, 3, "\xC0\xC4\xC4\xC4\xC4\xD9", 0x17},
    {"double box top", [](Window& w) { w.box(1, 1, 3, 4, kBase, BoxStyle::Double); }, 1, "\xC9\xCD\xCD\xBB", {}},
    {"double box bottom", [](Window& w) { w.box(1, 1, 3, 4, kBase, BoxStyle::Double); }, 3, "\xC8\xCD\xCD\xBC", {}},
    {"divider with tees", [](Window& w) { w.hline(2, 1, 5, 0x1E, true); }, 2, "\xC3\xC4\xC4\xC4\xB4", 0x1E},
    {"text clipped at the window edge", [](Window& w) { w.show(1, 8, "abcdef"); }, 1, "       abc", {}},
    {"scroll up moves text up and blanks the last line",
     [](Window& w) { w.show(1, 1, "one"); w.show(2, 1, "two"); w.show(3, 1, "three"); w.scroll(1, 1, 3, 10, 1); }, 2,
     "three     ", {}},
    {"scroll up blanks the freed line",
     [](Window& w) { w.show(3, 1, "three"); w.scroll(1, 1, 3, 10, 1); }, 3, "          ", {}},
    {"scroll down moves text down",
     [](Window& w) { w.show(1, 1, "one"); w.show(2, 1, "two"); w.scroll(1, 1, 3, 10, -1); }, 2, "one       ", {}},
    {"scroll down blanks the first line",
     [](Window& w) { w.show(1, 1, "one"); w.scroll(1, 1, 3, 10, -1); }, 1, "          ", {}},
    {"recolour keeps the characters", [](Window& w) { w.show(1, 1, "abc"); w.recolor(1, 1, 1, 3, 0x70); }, 1, "abc", 0x70},
};

TEST_F(WindowTest, DrawsFramesLinesTextAndScrolls) {
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.name);
    reset_screen_state();
    Window w(3, 5, 3, 10, 0x17, true);
    c.draw(w);
    EXPECT_EQ(grid().text(3 + c.row - 1, 5, int(c.text.size())), c.text);
    if (c.attr) {
      for (size_t i = 0; i < c.text.size(); ++i) EXPECT_EQ(grid().at(3 + c.row - 1, 5 + int(i)).attr, *c.attr);
    }
  }
}

// The ends of the table are special: 0x00 draws as a plain space, 0xFF as a no-break space.
TEST_F(WindowTest, CodePage437DrawsAsUnicode) {
  const std::pair<uint8_t, char32_t> kCases[] = {
      {'A', U'A'}, {0xDA, U'┌'}, {0xC4, U'─'}, {0xB3, U'│'}, {0xC3, U'├'}, {0xB4, U'┤'}, {0xC9, U'╔'}, {0xBC, U'╝'},
      {0xB0, U'░'}, {0xB2, U'▓'}, {0xDB, U'█'}, {0x18, U'↑'}, {0x1A, U'→'}, {0x00, U' '}, {0x82, U'é'}, {0xFF, 0x00A0},
  };
  for (const auto& [ch, code] : kCases) EXPECT_EQ(cp437_to_unicode(ch), code) << int(ch);
}

}  // namespace
}  // namespace kel::screen::testing

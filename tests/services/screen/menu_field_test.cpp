#include <string>
#include <vector>

#include "screen_fixture.h"

namespace kel::screen::testing {
namespace {

// The licence choice of the software form: a 5-wide field over six entries, the
// text stored into a one-character variable.
FieldDef licence_menu(Str<1>& licence, bool choose_at_once = false) {
  FieldDef f;
  f.kind = FieldKind::Menu;
  f.row = 2;
  f.col = 1;
  f.picture = Picture::string(5);
  f.var = var(licence);
  f.attr = 0x1F;
  f.edit_attr = 0x1F;
  f.bar_attr = 0x70;
  f.choose_at_once = choose_at_once;
  f.entries = {{3, 1, "CPU"}, {3, 6, "User"}, {3, 12, "Net"}, {3, 17, "Site"}, {3, 23, "coRp"}, {3, 29, "Other"}};
  return f;
}

class MenuFieldTest : public ScreenTest {
 protected:
  Str<1> licence;
};

struct MenuCase {
  const char* name;
  std::string start;  // the variable on entry
  bool choose_at_once;
  std::vector<int> keys;
  int choice;
  std::string stored;
};

const MenuCase kMenuCases[] = {
    {"Enter chooses the first entry of a blank variable", " ", false, {key::Enter}, 1, "C"},
    {"Tab chooses too", " ", false, {key::Tab}, 1, "C"},
    {"Right moves the bar", " ", false, {key::Right, key::Right, key::Enter}, 3, "N"},
    {"Left from the first entry wraps to the last", " ", false, {key::Left, key::Enter}, 6, "O"},
    {"Down past the last entry wraps to the first", " ", false, {key::End, key::Down, key::Enter}, 1, "C"},
    {"Up moves back", " ", false, {key::End, key::Up, key::Enter}, 5, "c"},
    {"End and Home", " ", false, {key::End, key::Home, key::Right, key::Enter}, 2, "U"},
    {"a lower-case letter moves to its entry", " ", false, {'s', key::Enter}, 4, "S"},
    {"the letter is the first upper-case one", " ", false, {'R', key::Enter}, 5, "c"},
    {"a key that is no letter of an entry does nothing", " ", false, {'z', '7', key::PgDn, key::Enter}, 1, "C"},
    {"choose-at-once chooses on the letter", " ", true, {'n'}, 3, "N"},
    {"choose-at-once still moves with the cursor keys", " ", true, {key::Right, key::Enter}, 2, "U"},
    {"the bar starts on the entry the variable holds", "c", false, {key::Enter}, 5, "c"},
    {"the comparison keeps the case", "C", false, {key::Enter}, 1, "C"},
    {"a value no entry has starts on the first", "X", false, {key::Right, key::Enter}, 2, "U"},
};

TEST_F(MenuFieldTest, MovesTheBarAndStoresTheChosenText) {
  for (const MenuCase& c : kMenuCases) {
    SCOPED_TRACE(c.name);
    SnapshotTerminal& terminal = fresh_terminal();
    for (int k : c.keys) terminal.press(k);
    licence = c.start;
    Screen s(screen_of({licence_menu(licence, c.choose_at_once)}));
    s.accept();
    EXPECT_EQ(s.choice(), c.choice);
    EXPECT_EQ(licence.str(), c.stored);
    EXPECT_EQ(keycode(), c.keys.back());
    EXPECT_EQ(s.selected(), 1);
  }
}

TEST_F(MenuFieldTest, ASelectionLetterMovesToTheNextEntryThatHasIt) {
  Str<32> menu;
  FieldDef f = licence_menu(licence);
  f.var = var(menu);
  f.picture = {};
  f.entries = {{3, 1, " Software "}, {4, 1, " Publishers "}, {5, 1, " System/Users "}, {6, 1, " Categories "}};
  Screen s(screen_of({f}));
  press({'s', 's', 's', key::Enter});
  s.accept();
  EXPECT_EQ(s.choice(), 3);
  EXPECT_EQ(menu.trimmed(), "System/Users");  // blanks at both ends removed
}

TEST_F(MenuFieldTest, ShowsTheEntriesTheBarAndTheEntryUnderTheBarInTheField) {
  licence = "N";
  Screen s(screen_of({licence_menu(licence)}));
  press({key::Right});
  EXPECT_THROW(s.accept(), ScriptExhausted);  // the screen as the user sees it, waiting
  const int row = s.row(1), col = s.col(1);
  EXPECT_EQ(grid().text(row, col, 5), "Site ");
  EXPECT_EQ(grid().at(row, col).attr, 0x1F);
  EXPECT_EQ(grid().text(row + 1, col + 16, 4), "Site");
  EXPECT_EQ(grid().at(row + 1, col + 16).attr, 0x70);  // the bar
  EXPECT_EQ(grid().at(row + 1, col + 11).attr, 0x17);  // other entries in the window colour
  EXPECT_EQ(licence.str(), "N");                        // nothing chosen yet
}

TEST_F(MenuFieldTest, AnAlertedKeyLeavesWithChoiceZeroAndTheVariableAsItWas) {
  Str<3> answer("No");
  FieldDef f = licence_menu(licence);
  f.var = var(answer);
  f.picture = Picture::string(3);
  f.entries = {{2, 10, "No"}, {2, 13, "Yes"}};
  Screen s(screen_of({f}));
  alert(key::Esc);
  press({'y', key::Esc});
  s.accept();
  EXPECT_EQ(s.choice(), 0);
  EXPECT_EQ(keycode(), key::Esc);
  EXPECT_EQ(answer.str(), "No ");
  s.update(1);  // the screen value is the entry under the bar
  EXPECT_EQ(answer.str(), "Yes");
}

TEST_F(MenuFieldTest, AMenuLeftUntouchedKeepsItsVariableThroughUpdate) {
  licence = "x";  // no entry stands for it: the bar shows the first
  Screen s(screen_of({hot(), licence_menu(licence)}));
  press({key::Esc});
  s.select(2);
  s.accept();  // entered and left without moving the bar
  s.update();
  EXPECT_EQ(licence.str(), "x");
  press({key::Right, key::Left, key::Esc});
  s.select(2);
  s.accept();
  s.update();  // moved, even back: the user's choice
  EXPECT_EQ(licence.str(), "C");
}

TEST_F(MenuFieldTest, EscBacksUpToTheFieldBeforeWithChoiceZero) {
  Screen s(screen_of({hot(), licence_menu(licence)}));
  press({key::Right, key::Esc});
  s.select(2);
  s.accept();
  EXPECT_EQ(s.field(), 1);
  EXPECT_EQ(keycode(), key::Esc);
  EXPECT_EQ(s.choice(), 0);
}

// The menu shows where the user is by its bar: the cursor an entry field left
// behind would point somewhere else.
TEST_F(MenuFieldTest, TheCursorIsHiddenWhileTheMenuHasTheKeys) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // from the entry before the menu
  };
  const Case kCases[] = {
      {"reached forwards", {'1', key::Enter}},
      {"backed into from the entry after it", {'1', key::Enter, key::Enter, '2', key::Esc}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SnapshotTerminal& terminal = fresh_terminal();
    for (int k : c.keys) terminal.press(k);
    Str<3> before, after;
    Screen s(screen_of({entry(var(before), 1), licence_menu(licence), entry(var(after), 4)}));
    // ACCEPT returns after each field; the keys run out in the menu.
    EXPECT_THROW(for (;;) s.accept(), ScriptExhausted);
    EXPECT_FALSE(last_screen().cursor.visible);
  }
}

TEST_F(MenuFieldTest, CompletionChoosesTheEntryUnderTheBar) {
  licence = "S";
  Screen s(screen_of({licence_menu(licence), hot()}));
  s.select_complete();
  s.accept();
  EXPECT_EQ(s.choice(), 4);
  EXPECT_EQ(keycode(), 0);
  EXPECT_EQ(licence.str(), "S");
}

}  // namespace
}  // namespace kel::screen::testing

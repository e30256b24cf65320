// The installation tables: bound to one owner's installations, joined with the other
// side's file, over the form that opened them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "maintenance/installation_fixture.h"
#include "services/screen/keys.h"
#include "support/screen_cells.h"

namespace kel::maintenance {
namespace {

using testing::Row;
using testing::table_bar;
using testing::table_ids;
using testing::table_rows;

std::string numbered(const char* prefix, int i) {
  // The leading zero keeps text order equal to number order up to 99: PC02 sorts before PC10,
  // where PC2 would sort after it. The paging and search tests count on this when they turn a
  // number into an expected row.
  char text[16];
  std::snprintf(text, sizeof text, "%s%02d", prefix, i);
  return text;
}

// The tests queue their keys first and then open the table, because the call runs until a key
// closes it or the keys run out. One screen is kept for each wait, so screen i, counted from 0,
// shows the state before key i is read.
class InstallationTableTest : public testing::InstallationTest {
 protected:
  // WP on PC1, PC2 and PC3, among 50 installations of its neighbours in both keys:
  // WP51 (which begins with the same letters), WO and WQ, on PC1.. and PC4..
  void three_among_fifty() {
    for (const char* id : {"PC1", "PC2", "PC3"}) add_system(id, std::string("Desk ") + id);
    add_package("WP", "WordPerfect");
    // i runs from 0 to 49 and gives PC00 to PC49: 17 for WP51, 17 for WO and 16 for WQ. None of
    // them is PC1, PC2 or PC3, since PC01 is another id, but they sort around these: PC09, PC1,
    // PC10.
    for (int i = 0; i < 50; ++i) install(i % 3 == 0 ? "WP51" : i % 3 == 1 ? "WO" : "WQ", numbered("PC", i));
    // Added out of order, so the rows come out as PC1, PC2, PC3 only if the list follows the key.
    for (const char* id : {"PC3", "PC1", "PC2"}) install("WP", id);
  }
};

TEST_F(InstallationTableTest, ShowsExactlyTheOwnersInstallationsAndTheBarStopsOnTheLast) {
  three_among_fifty();
  press({key::Down, key::Down, key::Down, key::End, key::Down, key::Home, key::Up, key::Esc});
  ASSERT_TRUE(open_software("WP"));
  EXPECT_EQ(data::ACTION_CODE, 2);
  const std::vector<Row> expected{{"Desk PC1", "PC1"}, {"Desk PC2", "PC2"}, {"Desk PC3", "PC3"}};
  // The bar before each key: 1 at opening, 2 and 3 after two Downs, still 3 after the third Down,
  // End and one more Down, then 1 after Home and still 1 after Up. Esc is read at the eighth
  // screen.
  const std::vector<int> bars{1, 2, 3, 3, 3, 3, 1, 1};
  // Has to hold before the loop, which indexes the screens by the positions in bars.
  ASSERT_EQ(screens_seen().size(), bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table_rows(screens_seen()[i]), expected);
    EXPECT_EQ(table_bar(screens_seen()[i]), bars[i]);
  }
}

TEST_F(InstallationTableTest, TheSystemSideListsThePackagesWithTheirProducts) {
  three_among_fifty();
  add_package("WP51", "WordPerfect 5.1");
  // WP on PC3 is already there from the shared data. WP51 was on PC03 but not on PC3, so without
  // this line the table would have one row.
  install("WP51", "PC3");
  press({key::Esc});
  ASSERT_TRUE(open_system("PC3", 5));
  // The action code passed in must still be there when the table closes.
  EXPECT_EQ(data::ACTION_CODE, 5);
  EXPECT_EQ(table_rows(screens_seen()[0]),
            (std::vector<Row>{{"WordPerfect", "WP"}, {"WordPerfect 5.1", "WP51"}}));
}

TEST_F(InstallationTableTest, TwentyInstallationsPageInSystemIdOrderAndNeverShowTheNextPackages) {
  add_package("WP", "WordPerfect");
  // Entered from PC20 down to PC01, so ascending rows show that the key sets the order.
  for (int i = 20; i >= 1; --i) install("WP", numbered("PC", i));
  // The neighbours use the same twenty ids, WPX the odd ones and WO the even. A page running past
  // WP's last row would show PC01 again after PC20.
  for (int i = 1; i <= 20; ++i) install(i % 2 ? "WPX" : "WO", numbered("PC", i));
  auto ids = [](int first, int last) {
    std::vector<std::string> v;
    for (int i = first; i <= last; ++i) v.push_back(numbered("PC", i));
    return v;
  };
  struct Step {
    // 0 stands for the first screen, before a key is pressed.
    int key;
    int first, last, bar;
  };
  // With 8 rows to a page and 20 installations the last page starts at 13: PgDn goes from 1 to 9,
  // then to 13 instead of 17, and stays there. PgUp goes back 8, from 13 to 5. Both keep the bar
  // on its row, while End puts it on row 8 and Ctrl-PgUp on row 1.
  const Step kSteps[] = {{0, 1, 8, 1},          {key::PgDn, 9, 16, 1},      {key::PgDn, 13, 20, 1},
                         {key::PgDn, 13, 20, 1}, {key::End, 13, 20, 8},      {key::Down, 13, 20, 8},
                         {key::PgUp, 5, 12, 8},  {key::CtrlPgDn, 13, 20, 8}, {key::CtrlPgUp, 1, 8, 1},
                         {key::Up, 1, 8, 1}};
  for (const Step& s : kSteps)
    if (s.key) press({s.key});
  // No Esc is queued, so the table is still waiting when the keys run out and the call returns
  // false. The first screen and nine keys make the ten screens checked next.
  ASSERT_FALSE(open_software("WP"));
  ASSERT_EQ(screens_seen().size(), std::size(kSteps));
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table_ids(screens_seen()[i]), ids(kSteps[i].first, kSteps[i].last));
    EXPECT_EQ(table_bar(screens_seen()[i]), kSteps[i].bar);
  }
}

TEST_F(InstallationTableTest, TypedSearchFindsTheSystemOrShowsTheLastPageOfTheRange) {
  struct Case {
    const char* name;
    int installations;  // WP on PC01 .. PCnn
    const char* typed;
    int first, bar;
  };
  // PC1 is no full id here, so the page opens at the next one, PC10, with the bar on row 1. ZZ
  // lies after the whole range: with 20 installations the last page starts at 13 and the bar is on
  // row 8, with 3 the whole list shows and the bar is on row 3.
  const Case kCases[] = {
      {"an id on the first page", 3, "PC02", 1, 2},
      {"lower case", 3, "pc02", 1, 2},
      {"the start of an id", 20, "PC1", 10, 1},
      {"after the last id: the last page", 20, "ZZ", 13, 8},
      {"after the last id of a short range", 3, "ZZ", 1, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    add_package("WP", "WordPerfect");
    for (int i = 1; i <= c.installations; ++i) install("WP", numbered("PC", i));
    // In software order this directly follows WP's last row, so a search for ZZ that was not held
    // to WP would land on it.
    install("WQ", "AA");  // the next package's first installation, and the file's last
    install("WQ", "ZZZ");
    type(c.typed);
    ASSERT_FALSE(open_software("WP"));
    const screen::Grid& g = last_screen();
    // front() and back() are undefined on an empty vector, so an empty list has to end the test
    // here.
    ASSERT_FALSE(table_ids(g).empty());
    EXPECT_EQ(table_ids(g).front(), numbered("PC", c.first));
    // A page has 8 rows but ends with the range: from PC10 at PC17, from PC13 at PC20, and with 3
    // installations at PC03.
    EXPECT_EQ(table_ids(g).back(), numbered("PC", std::min(c.installations, c.first + 7)));
    EXPECT_EQ(table_bar(g), c.bar);
  }
}

TEST_F(InstallationTableTest, AnInstallationWhoseSystemIsGoneIsListedWithABlankDescription) {
  add_system("PC1", "Front desk");
  install("WP", "PC1");
  // PC2 gets no system record, so the join finds no description for it.
  install("WP", "PC2");
  press({key::Esc});
  ASSERT_TRUE(open_software("WP"));
  EXPECT_EQ(table_rows(screens_seen()[0]), (std::vector<Row>{{"Front desk", "PC1"}, {"", "PC2"}}));
}

// The form's title on the screen, to tell when it is open.
bool form_open(const screen::Grid& g, std::string_view title) {
  return testing::text_at(g, 11, 30, int(title.size())) == title;
}

TEST_F(InstallationTableTest, ANewPackageOpensStraightIntoTheAddFormAndAnEmptiedOneDoesAgain) {
  add_system("PC1", "Desk PC1");
  type("pc1");
  press({key::Enter});                // written at once: the table lists it
  press({key::Ins, key::Esc});        // another add, left: the list is unchanged
  press({key::Del, 'Y', key::Enter});  // the only installation deleted: the add form again
  press({key::Esc});                  // ... left: the table closes
  ASSERT_TRUE(open_software("NEW", 1));
  EXPECT_EQ(data::ACTION_CODE, 1);
  const auto& seen = screens_seen();
  // Ten keys, ten screens: 0 to 3 are the add form while pc1 and Enter are read, 4 the table, 5
  // the second add form, 6 the table again, 7 and 8 the deletion, 9 the add form over the emptied
  // list.
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_TRUE(form_open(seen[0], "Software Installed On"));
  EXPECT_EQ(table_rows(seen[4]), (std::vector<Row>{{"Desk PC1", "PC1"}}));
  EXPECT_TRUE(form_open(seen[5], "Software Installed On"));
  EXPECT_EQ(table_rows(seen[6]), (std::vector<Row>{{"Desk PC1", "PC1"}}));
  EXPECT_TRUE(form_open(seen[9], "Software Installed On"));
  EXPECT_TRUE(installations().empty());
}

TEST_F(InstallationTableTest, EnterChangesTheHighlightedInstallationEvenWhenItsSystemIsGone) {
  add_system("PC1", "Desk PC1");
  add_system("PC3", "Desk PC3");
  install("WP", "PC1");
  install("WP", "PC2");  // no such system
  press({key::Down, key::Enter});
  // One Backspace for each character of PC2, so the field is empty when PC3 is typed.
  for (int i = 0; i < 3; ++i) press({key::Backspace});
  type("PC3");
  press({key::Enter, key::Esc});
  ASSERT_TRUE(open_software("WP"));
  EXPECT_EQ(table_rows(last_screen()), (std::vector<Row>{{"Desk PC1", "PC1"}, {"Desk PC3", "PC3"}}));
  EXPECT_EQ(table_bar(last_screen()), 2);
  EXPECT_EQ(installations(), (std::set<std::pair<std::string, std::string>>{{"WP", "PC1"}, {"WP", "PC3"}}));
}

TEST_F(InstallationTableTest, DeletingTheLastRowMovesTheBarUpOntoTheRange) {
  three_among_fifty();
  // End puts the bar on row 3. Once PC3 is deleted, the next record in software order belongs to
  // WP51, so the bar has to go up to PC2.
  press({key::End, key::Del, 'Y', key::Enter, key::Esc});
  ASSERT_TRUE(open_software("WP"));
  EXPECT_EQ(table_ids(last_screen()), (std::vector<std::string>{"PC1", "PC2"}));
  EXPECT_EQ(table_bar(last_screen()), 2);
}

TEST_F(InstallationTableTest, TheSystemSideAddsAPackageWithTheSystemFixed) {
  add_system("PC1", "Desk PC1");
  add_package("WP", "WordPerfect");
  install("DB", "PC1");
  press({key::Ins});
  type("wp");
  press({key::Enter, key::Esc});
  ASSERT_TRUE(open_system("PC1"));
  // Screen 0 is the table waiting for Ins, 1 to 3 are the form while wp and Enter are read, and 4
  // is the table with the new row. DB has no package record, so its product is blank.
  EXPECT_EQ(table_rows(screens_seen()[4]), (std::vector<Row>{{"", "DB"}, {"WordPerfect", "WP"}}));
  EXPECT_EQ(installations(), (std::set<std::pair<std::string, std::string>>{{"DB", "PC1"}, {"WP", "PC1"}}));
}

// The window over a screen full of other text: what lies outside the table's items
// stays (SWSBST2) or only takes the window's colour (SWSBST1).
TEST_F(InstallationTableTest, TheWindowLeavesTheScreenBeneathVisible) {
  using test_support::Cells;
  struct Case {
    const char* name;
    bool software_side;
    int beneath_attr;  // what a cell outside the items shows; -1 as it was
    std::vector<Cells> cells;
  };
  // The down and up arrows of the PC character set.
  const std::string arrows = "\x19\x18";
  const Case kCases[] = {
      {"SWSBST2", true, -1,
       {{7, 18, "\xDA\xC4 Software Installed On \xC4", 0x3F},
        {8, 20, std::string(41, '\xDF'), 0x73},
        {9, 20, " Desk PC1                       PC1     ", 0x07},
        {10, 20, " ", 0x70},
        {17, 20, std::string(41, '\xDC'), 0x73},
        {18, 44, "Search:", 0x38},
        {21, 5, "Enter the Nickname of the System/User to Locate, or use " + arrows + " Keys to Point", 0x1E},
        {22, 10, "Press <Enter> to Change, <Insert> to Add, or <Delete> to Delete", 0x1E}}},
      {"SWSBST1", false, 0x17,
       {{7, 18, "\xDA\xC4\xC4Installed Software\xC4", 0x3F},
        {8, 20, std::string(41, '\xDF'), 0x73},
        {9, 20, " WordPerfect                    WP      ", 0x07},
        {18, 44, "Search:", 0x38},
        {21, 7, "Enter the Nickname of the Software to Locate, or use", 0x1E},
        {21, 60, arrows, 0x1E},
        {21, 63, "Keys to Point", 0x1E},
        {22, 10, "Press <Enter> to Change, <Insert> to Add, or <Delete> to Delete", 0x1E}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    add_system("PC1", "Desk PC1");
    add_package("WP", "WordPerfect");
    install("WP", "PC1");
    // Letters that change from one cell to the next, in a colour none of the expected cells has,
    // so a blanked, shifted or recoloured cell shows up.
    for (int r = 1; r <= screen::kRows; ++r)
      for (int col = 1; col <= screen::kCols; ++col) screen::grid().at(r, col) = {uint8_t('a' + (r + col) % 26), 0x4E};
    // A copy, taken before the table draws over the grid.
    const screen::Grid beneath = screen::grid();
    ASSERT_FALSE(c.software_side ? open_software("WP") : open_system("PC1"));
    const screen::Grid& g = last_screen();
    test_support::expect_cells(g, c.cells);
    // Inside the window, left of the box and right of the help rows' text.
    for (auto [row, col] : {std::pair{8, 8}, std::pair{12, 14}, std::pair{22, 74}}) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
      EXPECT_EQ(g.at(row, col).ch, beneath.at(row, col).ch);
      // With -1 the cell must still have the 0x4E it was filled with; SWSBST1 turns it to 0x17 and
      // keeps the letter.
      EXPECT_EQ(int(g.at(row, col).attr), c.beneath_attr < 0 ? int(beneath.at(row, col).attr) : c.beneath_attr);
    }
    // The shadow keeps the characters in grey on black, under the box and at its right.
    for (auto [row, col] : {std::pair{20, 22}, std::pair{10, 63}}) {
      EXPECT_EQ(g.at(row, col).ch, beneath.at(row, col).ch);
      EXPECT_EQ(int(g.at(row, col).attr), 0x07);
    }
  }
}

}  // namespace
}  // namespace kel::maintenance

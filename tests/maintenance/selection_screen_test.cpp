// The category selection screen through the headless terminal: the states of the
// screen (mode menu, table, form) and how each is left, from SWCAT0 and from the
// main menu.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/selection_screens.h"
#include "services/screen/keys.h"
#include "shell/main_menu.h"

namespace kel::maintenance {
namespace {

using testing::keys_of;
using namespace std::string_view_literals;

enum class Where { ModeMenu, Table, Form, Gone };

// What lies on top of the screen at a wait.
Where where(const screen::Grid& g) {
  if (g.at(6, 69).ch == 0xDA) return Where::Table;  // the table's list box
  if (g.text(22, 22, 39) == "Press <Enter> to Accept - <Esc> to Edit") return Where::Form;
  return Where::ModeMenu;
}

std::string mode_shown(const screen::Grid& g) { return testing::text_at(g, 4, 70, 8); }
std::string description_entry(const screen::Grid& g) { return testing::text_at(g, 6, 17, 30); }
// The table's highlighted record: its description slot.
std::string highlighted(const screen::Grid& g) { return testing::text_at(g, 6, 17, 30); }

class SelectionScreenTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    add_category("AB", "Accounting");
    add_category("CD", "Communications");
    add_category("WP", "Word Processing");
    // As at program start: an empty buffer, no current record.
    data::cat_file().get_by_number(0);
    data::cat_file().clear();
  }
};

const std::map<std::string, std::string> kStart{
    {"AB", "Accounting"}, {"CD", "Communications"}, {"WP", "Word Processing"}};

TEST_F(SelectionScreenTest, EachStateIsLeftTheWayTheUserExpects) {
  using namespace key;
  struct Case {
    const char* name;
    std::vector<int> keys;
    Where where;
    std::string mode;       // shown on the selection screen
    std::string on_top;     // the form's description entry, or the table's highlighted record
    std::map<std::string, std::string> file;
  };
  std::map<std::string, std::string> two_added = kStart;
  two_added["GA"] = "Games";
  two_added["MU"] = "Music";
  std::map<std::string, std::string> changed = kStart;
  changed["CD"] = "CommunicationsX";
  std::map<std::string, std::string> deleted = kStart;
  deleted.erase("CD");

  const Case kCases[] = {
      {"Esc on the mode menu leaves", {Esc}, Where::Gone, "", "", kStart},
      {"eXit leaves", {'x'}, Where::Gone, "", "", kStart},
      {"Ctrl-Esc on the mode menu leaves", {'C', Esc, CtrlEsc}, Where::Gone, "", "", kStart},
      {"Esc in the table goes back to the mode menu", {'C', Esc}, Where::ModeMenu, "Change", "", kStart},
      {"the add loop opens an empty form after each record",
       keys_of({'A', "Games"sv, Enter, "ga"sv, Enter, Enter, "Music"sv, Enter, "MU"sv, Enter, Enter}), Where::Form,
       "Add", "", two_added},
      {"Esc out of the add loop goes back to the mode menu",
       keys_of({'A', "Games"sv, Enter, "ga"sv, Enter, Enter, "Music"sv, Enter, "MU"sv, Enter, Enter, Esc}),
       Where::ModeMenu, "Add", "", two_added},
      {"Ctrl-Esc in the add form opens a new empty form", keys_of({'A', "Gam"sv, CtrlEsc}), Where::Form, "Add", "",
       kStart},
      {"the table reopens at the record just changed", keys_of({'C', Down, Enter, 'X', CtrlEnter}), Where::Table,
       "Change", "CommunicationsX", changed},
      {"Esc in the change form reopens the table", keys_of({'C', Down, Enter, Esc}), Where::Table, "Change",
       "Communications", kStart},
      {"after a deletion the table reopens at the record that followed", keys_of({'D', Down, Enter, 'Y', Enter}),
       Where::Table, "Delete", "Word Processing", deleted},
      {"a closed inquiry reopens the table", keys_of({'I', End, Enter, Enter}), Where::Table, "Inquire",
       "Word Processing", kStart},
      {"the table opens at the record last highlighted", keys_of({'C', End, Esc, 'C'}), Where::Table, "Change",
       "Word Processing", kStart},
      {"List leaves an empty buffer: the table opens at the first record", keys_of({'C', End, Esc, 'L', Esc, 'C'}),
       Where::Table, "Change", "Accounting", kStart},
      {"Ctrl-L returns to the same field with the mode kept", keys_of({'C', Esc, ctrl('l'), Esc}), Where::ModeMenu,
       "Change", "", kStart},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    for (int k : c.keys) keys().press(k);
    const bool returned = run(SWCAT0);
    EXPECT_EQ(categories(), c.file);
    if (c.where == Where::Gone) {
      EXPECT_TRUE(returned);
      continue;
    }
    ASSERT_FALSE(returned);
    const screen::Grid& g = last_screen();
    EXPECT_EQ(where(g), c.where);
    if (c.where != Where::Form) {
      EXPECT_EQ(mode_shown(g), c.mode);
    }
    if (c.where == Where::Form) {
      EXPECT_EQ(description_entry(g), c.on_top);
    }
    if (c.where == Where::Table) {
      EXPECT_EQ(highlighted(g), c.on_top);
    }
  }
}

TEST_F(SelectionScreenTest, SoftwareAndSystemsOpenTheirForms) {
  struct Case {
    const char* name;
    void (*procedure)();
    std::vector<int> keys;
  };
  const Case kCases[] = {
      {"Add opens the software form", SWREG0, {'A'}},
      {"an empty system/user table offers the add form", SWUSE0, {'C'}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    for (int k : c.keys) keys().press(k);
    EXPECT_FALSE(run(c.procedure));
    EXPECT_EQ(where(last_screen()), Where::Form);
    EXPECT_EQ(testing::text_at(last_screen(), 4, 47, 30), "          Record will be Added");
  }
}

// The upkeep of installations speaks on row 25, where the mode menu lies; when its
// status line closes, the menu's row reads as it did.
TEST_F(SelectionScreenTest, TheModeMenuReadsAsBeforeOnceTheUpkeepsStatusLineCloses) {
  using namespace key;
  // Two systems, each with a package installed on it.
  const auto installed = [this] {
    for (const char* id : {"PC1", "PC2"}) {
      data::use_file().clear();
      data::USE.SYSTEMID = id;
      data::USE.DESCRIPTION = "Desk";
      data::use_file().add();
      data::reg_file().clear();
      data::REG.NICKNAME = std::string("WP") + id;
      data::REG.PRODUCT = "WordPerfect";
      data::reg_file().add();
      install(std::string("WP") + id, id);
    }
  };
  struct Case {
    const char* name;
    void (*procedure)();
    std::vector<int> keys;  // from the mode menu back to it
    std::vector<std::string> installations;
  };
  // The tables open at the record last added, PC2 and WPPC2.
  const Case kCases[] = {
      {"a system renamed", SWUSE0, keys_of({'C', Enter, Enter, Backspace, '9', CtrlEnter, Esc}),
       {"WPPC1:PC1", "WPPC2:PC9"}},
      {"a system deleted", SWUSE0, keys_of({'D', Enter, 'Y', Enter, Esc}), {"WPPC1:PC1"}},
      {"a package deleted", SWREG0, keys_of({'D', Enter, 'Y', Enter, Esc}), {"WPPC1:PC1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    installed();
    for (int k : c.keys) keys().press(k);
    ASSERT_FALSE(run(c.procedure));
    EXPECT_EQ(installations(), c.installations);
    const screen::Grid& opened = screens_seen().front();
    ASSERT_EQ(where(last_screen()), Where::ModeMenu);
    EXPECT_EQ(last_screen().text(25, 3, 7), "Select:");
    EXPECT_EQ(last_screen().row_text(25), opened.row_text(25));
  }
}

TEST_F(SelectionScreenTest, CategoriesAreMaintainedFromTheMainMenu) {
  // Down three times to "Categories", then add a category and leave.
  for (int k : keys_of({key::Down, key::Down, key::Down, key::Enter, 'A', "Games"sv, key::Enter, "GA"sv, key::Enter,
                        key::Enter, key::Esc, key::Esc}))
    keys().press(k);
  data::close_all_files();  // the main menu opens them
  EXPECT_FALSE(run(shell::MAINMENU));
  EXPECT_EQ(category("GA"), "Games");
  EXPECT_EQ(trim(last_screen().text(10, 8, 18)), "Categories") << "back on the main menu";
}

}  // namespace
}  // namespace kel::maintenance

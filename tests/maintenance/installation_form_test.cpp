// The installation forms, through the tables that call them and on their own: the
// id checked against the other side, both duplicate tests, the write as soon as the
// id is accepted, the deletion with the description shown.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "maintenance/installation_fixture.h"
#include "maintenance/installation_forms.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using Installs = std::set<std::pair<std::string, std::string>>;
using testing::keys_of;
using testing::Row;
using testing::table_rows;
using testing::text_at;

// The form on the screen (window at row 11, column 28).
constexpr int kMessageRow = 12, kMessageCol = 39;
constexpr int kIdRow = 14, kIdCol = 39;

class InstallationFormTest : public testing::InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    for (const char* id : {"PC1", "PC2", "PC3"}) add_system(id, std::string("Desk ") + id);
    add_package("WP", "WordPerfect");
    add_package("DB", "dBase");
  }
  // The form as the table calls it: for an add, the fixed side in a blank buffer
  // and no current record; otherwise the installation read as the current record.
  bool add_on_package(std::string_view software) {
    data::sbs_file().clear();
    data::SBS.SOFTWARE = software;
    data::sbs_file().get_by_number(0);
    data::ACTION_CODE = 1;
    return run(SWSBSE2);
  }
  bool edit(std::string_view software, std::string_view system, int16_t action, void (*form)() = SWSBSE2) {
    data::SBS.SOFTWARE = software;
    data::SBS.SYSTEMID = system;
    data::sbs_file().get(data::SBS_KEY::BY_SOFTWARE);
    EXPECT_EQ(records::errorcode(), 0) << software << " on " << system;
    data::ACTION_CODE = action;
    return run(form);
  }
  std::string message(const screen::Grid& g) const { return text_at(g, kMessageRow, kMessageCol, 30); }
};

TEST_F(InstallationFormTest, AnAcceptedNewIdIsWrittenAtOnce) {
  type("pc2");
  press({key::Enter});
  ASSERT_TRUE(add_on_package("WP"));
  EXPECT_EQ(data::ACTION_CODE, 0);
  EXPECT_EQ(installations(), (Installs{{"WP", "PC2"}}));
  EXPECT_EQ(screens_seen().size(), 4u) << "three letters and Enter, no pause after them";
  EXPECT_EQ(message(screens_seen()[0]), "          Record will be Added");
}

// SWUSES2 on the screen: the first list row and its key column.
constexpr int kLookupFirstRow = 9, kLookupKeyCol = 26;

std::vector<std::string> lookup_keys(const screen::Grid& g) {
  std::vector<std::string> keys;
  for (int r = 0; r < 4; ++r) keys.push_back(text_at(g, kLookupFirstRow + r, kLookupKeyCol, 8));
  return keys;
}

TEST_F(InstallationFormTest, AnIdNotOnFileOpensTheLookupAtTheNearestFollowingId) {
  struct Case {
    const char* name;
    std::vector<int> lookup_keys;
    bool returned;
    Installs after;
  };
  const Case kCases[] = {
      {"Enter picks it and it is written at once", {key::Enter}, true, {{"WP", "PC3"}}},
      {"Down, Enter picks the next", {key::Down, key::Enter}, true, {{"WP", "PC4"}}},
      {"Esc returns to the id", {key::Esc}, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    add_system("PC4", "Desk PC4");
    type("PC25");
    press({key::Enter});
    for (int k : c.lookup_keys) keys().press(k);
    ASSERT_EQ(add_on_package("WP"), c.returned);
    // Few systems: the last page, with the bar on the one after the typed id.
    EXPECT_EQ(lookup_keys(screens_seen()[5]), (std::vector<std::string>{"PC1", "PC2", "PC3", "PC4"}));
    EXPECT_EQ(installations(), c.after);
    if (!c.returned) {
      EXPECT_EQ(text_at(last_screen(), kIdRow, kIdCol, 8), "PC25");
      EXPECT_EQ(message(last_screen()), "          Record will be Added");
    }
  }
}

// Inside the lookup the system/user form adds or renames systems, and a rename
// rewrites their installations in the SBS buffer the installation form holds.
TEST_F(InstallationFormTest, TheInstallationHeldSurvivesASystemAddedOrRenamedInTheLookup) {
  struct Case {
    const char* name;
    int16_t action;  // on WP's installation on PC1
    std::vector<int> in_lookup;
    Installs after;
  };
  const Case kCases[] = {
      {"an add, with a system added there",
       1,
       keys_of({key::Ins, "Desk PC5", key::Enter, "pc5", key::Enter, key::Enter, key::Enter}),
       {{"WP", "PC1"}, {"WP", "PC5"}, {"DB", "PC1"}}},
      {"a change, with its own system renamed there",
       2,
       keys_of({key::Home, key::CtrlEnter, key::Enter, key::Backspace, key::Backspace, key::Backspace, "PC7",
                key::Enter, key::Enter, key::Up, key::Enter}),
       {{"WP", "PC3"}, {"DB", "PC7"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    install("WP", "PC1");
    install("DB", "PC1");
    if (c.action == 2) {
      for (int i = 0; i < 3; ++i) press({key::Backspace});
    }
    type("PC25");
    press({key::Enter});
    for (int k : c.in_lookup) keys().press(k);
    ASSERT_TRUE(c.action == 1 ? add_on_package("WP") : edit("WP", "PC1", 2));
    EXPECT_EQ(data::ACTION_CODE, 0);
    EXPECT_EQ(installations(), c.after);
  }
}

TEST_F(InstallationFormTest, APairAlreadyOnFileIsRefusedWhenTheIdIsLeft) {
  struct Case {
    const char* name;
    int16_t action;
    const char* typed;  // over the id, after clearing it
  };
  const Case kCases[] = {
      {"adding the same system", 1, "PC1"},
      {"adding it in lower case", 1, "pc1"},
      {"changing another installation to it", 2, "PC1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    install("WP", "PC1");
    install("WP", "PC3");
    for (int i = 0; i < 8; ++i) press({key::Backspace});
    type(c.typed);
    press({key::Enter});
    ASSERT_FALSE(c.action == 1 ? add_on_package("WP") : edit("WP", "PC3", 2));
    EXPECT_EQ(message(last_screen()), "       Creates Duplicate Entry");
    EXPECT_EQ(text_at(last_screen(), kIdRow, kIdCol, 8), "PC1");
    EXPECT_EQ(installations(), (Installs{{"WP", "PC1"}, {"WP", "PC3"}}));
  }
}

TEST_F(InstallationFormTest, AChangeMovesTheInstallationToAnotherSystemOfTheSamePackage) {
  install("WP", "PC1");
  install("DB", "PC2");  // the same system under another package is no duplicate
  press({key::Backspace, key::Backspace, key::Backspace});
  type("PC2");
  press({key::Enter});
  ASSERT_TRUE(edit("WP", "PC1", 2));
  EXPECT_EQ(data::ACTION_CODE, 0);
  EXPECT_EQ(installations(), (Installs{{"WP", "PC2"}, {"DB", "PC2"}}));
}

// The other side's description covers the id; when it is not on file the slot is
// blank and the id shows, so the user sees which installation is about to go.
TEST_F(InstallationFormTest, DeletionShowsTheDescriptionAndAsksFirst) {
  struct Case {
    const char* name;
    void (*form)();
    const char* software;
    const char* system;
    std::vector<int> keys;
    Installs left;
    const char* shown;  // where the id is
  };
  const Case kCases[] = {
      {"Yes deletes", SWSBSE2, "WP", "PC1", {'Y', key::Enter}, {{"WP", "PC2"}, {"GONE", "PC1"}}, "Desk PC1"},
      {"No keeps it", SWSBSE2, "WP", "PC1", {key::Enter}, {{"WP", "PC1"}, {"WP", "PC2"}, {"GONE", "PC1"}},
       "Desk PC1"},
      {"a system that is gone shows its id", SWSBSE2, "WP", "PC2", {'Y', key::Enter},
       {{"WP", "PC1"}, {"GONE", "PC1"}}, "PC2"},
      {"a package shows its product", SWSBSE1, "WP", "PC1", {key::Enter},
       {{"WP", "PC1"}, {"WP", "PC2"}, {"GONE", "PC1"}}, "WordPerfect"},
      {"a package that is gone shows its nickname", SWSBSE1, "GONE", "PC1", {'Y', key::Enter},
       {{"WP", "PC1"}, {"WP", "PC2"}}, "GONE"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    install("WP", "PC1");
    install("WP", "PC2");
    install("GONE", "PC1");
    data::USE.SYSTEMID = "PC2";
    data::use_file().get(data::USE_KEY::BY_SYSTEMID);
    data::use_file().erase();
    for (int k : c.keys) keys().press(k);
    ASSERT_TRUE(edit(c.software, c.system, 3, c.form));
    EXPECT_EQ(data::ACTION_CODE, 0);
    EXPECT_EQ(installations(), c.left);
    EXPECT_EQ(text_at(screens_seen()[0], kIdRow, kIdCol, 30), c.shown);
  }
}

// Outside its box and its shadow the screen stays as it was: the form opens over a
// table whose edges show around it.
TEST_F(InstallationFormTest, TheFormDrawsItsBoxAndShadowAndNothingElse) {
  constexpr int kTop = 11, kLeft = 28, kBottom = 16, kRight = 70;  // the box
  for (void (*form)() : {SWSBSE2, SWSBSE1}) {
    restart();
    install("WP", "PC1");
    for (int r = 1; r <= screen::kRows; ++r)
      for (int col = 1; col <= screen::kCols; ++col)
        screen::grid().at(r, col) = {uint8_t('!' + (r * 7 + col) % 90), screen::Attr((r * 13 + col) & 0x7F)};
    const screen::Grid before = screen::grid();
    ASSERT_FALSE(edit("WP", "PC1", 2, form));
    const screen::Grid& g = last_screen();
    for (int r = 1; r <= screen::kRows; ++r) {
      for (int col = 1; col <= screen::kCols; ++col) {
        SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(col));
        if (r >= kTop && r <= kBottom && col >= kLeft && col <= kRight) continue;
        const bool shadow = (r == kBottom + 1 && col > kLeft && col <= kRight + 1) ||
                            (col == kRight + 1 && r > kTop && r <= kBottom + 1);
        EXPECT_EQ(g.at(r, col).ch, before.at(r, col).ch);
        EXPECT_EQ(int(g.at(r, col).attr), shadow ? 0x07 : int(before.at(r, col).attr));
      }
    }
  }
}

TEST_F(InstallationFormTest, BothFormsInTheirWindowWaitingForTheId) {
  struct Case {
    const char* name;
    void (*form)();
    const char* title;
    const char* label;
    const char* id;
  };
  const Case kCases[] = {
      {"SWSBSE2", SWSBSE2, "Software Installed On", "SystemID", "PC1"},
      {"SWSBSE1", SWSBSE1, "Installed Software", "Software", "WP"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    install("WP", "PC1");
    ASSERT_FALSE(edit("WP", "PC1", 2, c.form));
    const screen::Grid& g = last_screen();
    EXPECT_EQ(text_at(g, 11, 28, 3), "\xDA\xC4" + std::string(c.title).substr(0, 1));
    EXPECT_EQ(g.text(11, 30, int(std::string(c.title).size())), c.title);
    EXPECT_EQ(int(g.at(11, 30).attr), 0x1E);
    EXPECT_EQ(text_at(g, 14, 30, 8), c.label);
    EXPECT_EQ(text_at(g, kIdRow, kIdCol, 30), c.id) << "the description no longer covers the id";
    EXPECT_EQ(int(g.at(kIdRow, kIdCol).attr), 0x70);
    EXPECT_EQ(message(g), "        Record will be Changed");
    EXPECT_EQ(int(g.at(17, 40).attr), 0x07) << "the shadow under the box";
    EXPECT_EQ(int(g.at(14, 71).attr), 0x07) << "the shadow at its right";
  }
}

TEST_F(InstallationFormTest, KeysInTheId) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // after typing PC3
    int16_t action;
    Installs after;
  };
  const Case kCases[] = {
      {"Esc leaves without writing", {key::Esc}, 1, {{"WP", "PC1"}}},
      {"Ctrl-Esc too", {key::CtrlEsc}, 1, {{"WP", "PC1"}}},
      {"Up stays there", {key::Up, key::Enter}, 0, {{"WP", "PC1"}, {"WP", "PC3"}}},
      {"Ctrl-Enter completes and writes", {key::CtrlEnter}, 0, {{"WP", "PC1"}, {"WP", "PC3"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    install("WP", "PC1");
    type("PC3");
    for (int k : c.keys) keys().press(k);
    ASSERT_TRUE(add_on_package("WP"));
    EXPECT_EQ(data::ACTION_CODE, c.action);
    EXPECT_EQ(installations(), c.after);
  }
}

}  // namespace
}  // namespace kel::maintenance

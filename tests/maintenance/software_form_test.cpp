// The software form through the headless terminal: adding with the lookups and the
// licence menu, the derived slots and their gates, completion, and the renaming and
// deletion of installations with the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "maintenance/browse_tables.h"
#include "maintenance/maintenance_fixture.h"
#include "maintenance/software_forms.h"
#include "services/calendar.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::REG;
using data::SBS;
using testing::keys_of;
using namespace std::string_view_literals;

// Screen places (window at row 4, column 3).
constexpr int kMessageRow = 4, kMessageCol = 47;
constexpr int kHintRow = 5, kHintCol = 51;
constexpr int kCategoryRow = 9, kSlotCol = 17;
// The attribute of the field being edited and of the licence menu's bar, so comparing one cell
// with it tells where the form stands.
constexpr screen::Attr kEditing = 0x70;

// Runs the software form by scripted keys, then checks the file, the recorded screens and REG.
// That buffer is global and package() overwrites it, so a test reads what it needs from REG before
// the next lookup.
class SoftwareFormTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // A typed year has two digits, so the day is fixed: 12/24/26 has to come out as 2026 whenever
    // the tests run.
    fix_clock(Clock{*day_number({2026, 12, 24}), 12, 0, 0});
    add_category("BU", "Business");
    add_category("WP", "Word Processing");
    add_publisher("ACME", "Acme Software");
  }
  // The fixed clock is not part of the test object, so it is released here and does not reach
  // later tests.
  void TearDown() override {
    fix_clock(std::nullopt);
    MaintenanceTest::TearDown();
  }
  // Adds straight to the file, past the form, so even a licence the menu does not offer can be
  // stored. The record added stays the current one in REG.
  static void add_package(std::string_view nickname, std::string_view licence = "C") {
    data::reg_file().clear();
    REG.NICKNAME = nickname;
    REG.PRODUCT = "Product " + std::string(nickname);
    REG.CATEGORY = "WP";
    REG.AUTHOR = "ACME";
    REG.LICENSE = licence;
    data::reg_file().add();
    ASSERT_EQ(records::errorcode(), 0) << nickname;
  }
  // When the nickname is found, its record is left in REG for the caller's next checks and is the
  // current one for a change.
  static bool package(std::string_view nickname) {
    REG.NICKNAME = nickname;
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    return records::errorcode() == 0;
  }
  void open_form(int16_t action, std::string_view nickname = "") {
    // An addition (1) must start from an empty buffer with no current record; change (2), delete
    // (3) and inquiry (5) start from the record read here.
    if (action == 1) {
      data::reg_file().get_by_number(0);
      data::reg_file().clear();
    } else {
      ASSERT_TRUE(package(nickname));
    }
    ACTION_CODE = action;
    returned_ = run(SWREGE);
  }
  // The status line saves nothing under it: its words stay on row 25 once it closes.
  // What the status line said last (it closes before the form returns).
  static bool saw_status(std::string_view words) { return dialogs::status_text() == center(words, 80); }
  // False when the form was still waiting after the last scripted key, which is how a test stops
  // in the middle of a form and looks at last_screen().
  bool returned_ = false;
};

TEST_F(SoftwareFormTest, APackageIsAddedThroughEveryKindOfField) {
  // The entries follow the form's order: product, nickname, category, publisher, register number,
  // licence, version, date, cost, vendor, and a last Enter at the prompt. Codes typed in small
  // letters are expected back in capitals.
  press(keys_of({"WordPerfect"sv, key::Enter, "wp51"sv, key::Enter, "wp"sv, key::Enter, "acme"sv, key::Enter,
                 "SN-1"sv, key::Enter, 's',  // Site: straight on to the version
                 "5.1"sv, key::Enter, "12/24/26"sv, key::Enter, "1,234.50"sv, key::Enter, "V1"sv, key::Enter,
                 key::Enter}));
  open_form(1);
  ASSERT_TRUE(returned_);
  EXPECT_EQ(ACTION_CODE, 0);
  ASSERT_TRUE(package("WP51"));
  EXPECT_EQ(REG.PRODUCT.trimmed(), "WordPerfect");
  EXPECT_EQ(REG.CATEGORY.str(), "WP");
  EXPECT_EQ(REG.AUTHOR.trimmed(), "ACME");
  EXPECT_EQ(REG.REGISTERNO.trimmed(), "SN-1");
  EXPECT_EQ(REG.LICENSE.str(), "S");
  EXPECT_EQ(REG.USERS, 0);
  EXPECT_EQ(REG.VERSION.trimmed(), "5.1");
  EXPECT_EQ(REG.PURCHASEDATE, *day_number({2026, 12, 24})) << "26 is this year, not 1926";
  // The cost is kept in whole units, so 1,234.50 is rounded up to 1235.
  EXPECT_EQ(REG.PURCHASECOST, 1235);
  EXPECT_EQ(REG.VENDORID.trimmed(), "V1");
  // At the prompt the codes stand behind their description and name.
  const screen::Grid& at_prompt = screens_seen()[screens_seen().size() - 1];
  EXPECT_EQ(testing::text_at(at_prompt, kCategoryRow, kSlotCol, 30), "Word Processing");
  EXPECT_EQ(testing::text_at(at_prompt, 11, 24, 30), "Acme Software");
  EXPECT_EQ(testing::text_at(at_prompt, kHintRow, kHintCol, 26), "<F2> = Installation Update");
}

TEST_F(SoftwareFormTest, TheLicenceDecidesWhetherTheUsersAreAsked) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // in the licence menu, and after
    std::string stored;
    int16_t users;
    int beeps;
  };
  // A letter picks its entry without Enter. The r picks coRp, stored as a small c to stay apart
  // from the C of CPU. Right twice from CPU passes User and lands on Net. Typing 1000 into three
  // places leaves 100 and one beep.
  const Case kCases[] = {
      {"coRp stores c and asks the users", keys_of({'r', "12"sv, key::Enter}), "c", 12, 0},
      {"Net asks the users; 999 is taken", keys_of({'N', "999"sv, key::Enter}), "N", 999, 0},
      {"0 users is taken", keys_of({'n', "0"sv, key::Enter}), "N", 0, 0},
      {"a fourth digit is refused with a beep", keys_of({'n', "1000"sv, key::Enter}), "N", 100, 1},
      {"Site skips the users", keys_of({'s'}), "S", 0, 0},
      {"Enter on the bar chooses CPU when adding", keys_of({key::Enter}), "C", 0, 0},
      {"the cursor keys move the bar", keys_of({key::Right, key::Right, key::Enter, "7"sv, key::Enter}), "N", 7, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    press(keys_of({"Product"sv, key::Enter, "P1"sv, key::Enter, "wp"sv, key::Enter, "acme"sv, key::Enter,
                   key::Enter}));
    for (int k : c.keys) keys().press(k);
    // The version is also a probe: if the users were asked or skipped wrongly, the keys would fall
    // into the wrong fields and VERSION would not be 9.0.
    press(keys_of({"9.0"sv, key::Enter, key::CtrlEnter}));  // the version, then write
    open_form(1);
    ASSERT_TRUE(returned_);
    ASSERT_TRUE(package("P1"));
    EXPECT_EQ(REG.LICENSE.str(), c.stored);
    EXPECT_EQ(REG.USERS, c.users);
    EXPECT_EQ(REG.VERSION.trimmed(), "9.0") << "the version came next";
    EXPECT_EQ(keys().beeps(), c.beeps);
  }
}

// The replacement cost shows as n,nnn.nn in eight places: a larger amount would show
// cut ("12,345.0") and be stored as typed, so it is refused like an impossible date;
// so is a negative amount (the picture has no sign) and a comma out of its place.
TEST_F(SoftwareFormTest, AnAmountItsPictureCannotShowIsRefused) {
  struct Case {
    const char* typed;
    bool written;
    int32_t stored;
  };
  const Case kCases[] = {
      {"9999", true, 9999},
      {"9,999.49", true, 9999},
      {"9999.50", false, 0},  // rounds up to 10,000.00
      {"12345", false, 0},
      {"99999999", false, 0},
      {"-999", false, 0},
      {"1,2,3", false, 0},
      {"12,34", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    restart();
    // After Site, two Enters leave version and date empty and reach the cost. The closing
    // Ctrl-Enter writes the record only if the amount was accepted; otherwise the form stays open
    // and P1 is not on file.
    press(keys_of({"Product"sv, key::Enter, "P1"sv, key::Enter, "wp"sv, key::Enter, "acme"sv, key::Enter,
                   key::Enter, 's', key::Enter, key::Enter, std::string_view(c.typed), key::Enter,
                   key::CtrlEnter}));
    open_form(1);
    EXPECT_EQ(returned_, c.written);
    ASSERT_EQ(package("P1"), c.written);
    if (c.written) {
      EXPECT_EQ(REG.PURCHASECOST, c.stored);
    } else {
      EXPECT_GE(keys().beeps(), 1);
    }
  }
}

// Without a nickname the installation table would have no package to list, and an
// installation added there would belong to none.
TEST_F(SoftwareFormTest, F2BeforeANewPackageHasANicknameOpensNoTable) {
  press(keys_of({key::f(2), "WordPerfect"sv, key::Enter, key::f(2), key::Esc, key::Esc}));
  open_form(1);
  ASSERT_TRUE(returned_);
  EXPECT_EQ(keys().beeps(), 2);
  // Searches the screen of each wait, since a table that opened and closed again would be missing
  // from the last one.
  for (const screen::Grid& g : screens_seen())
    for (int row = 1; row <= screen::kRows; ++row) EXPECT_EQ(g.row_text(row).find("Software Installed On"), std::string::npos);
  EXPECT_EQ(data::sbs_file().records(), 0);
}

TEST_F(SoftwareFormTest, TheMenuStartsOnTheStoredLicenceExactCase) {
  // The small c and the capital C must land on different entries; x matches none and falls back to
  // CPU.
  for (auto [stored, then] : {std::pair{"c", "coRp"}, {"C", "CPU"}, {"O", "Other"}, {"x", "CPU"}}) {
    SCOPED_TRACE(stored);
    restart();
    add_package("P1", stored);
    press({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});  // to the licence menu
    open_form(2, "P1");
    const screen::Grid& g = last_screen();
    // Joins the names of all entries in the bar's colour, so two lit entries, or none, fail the
    // comparison too.
    std::string under_bar;
    for (auto [col, text] : {std::pair{33, "CPU"}, {38, "User"}, {44, "Net"}, {49, "Site"}, {55, "coRp"}, {61, "Other"}})
      if (g.at(14, col).attr == kEditing) under_bar += text;
    EXPECT_EQ(under_bar, then);
  }
}

TEST_F(SoftwareFormTest, CtrlEnterWritesACompleteRecordWithoutStoppingAtTheUsers) {
  add_package("P1", "U");
  // Typing goes on behind the stored text, so Product P1 becomes Product P1X. The licence is U
  // with 0 users, which Ctrl-Enter must take as complete.
  press({'X', key::CtrlEnter});
  open_form(2, "P1");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(ACTION_CODE, 0);
  ASSERT_TRUE(package("P1"));
  EXPECT_EQ(REG.PRODUCT.trimmed(), "Product P1X");
  EXPECT_EQ(REG.LICENSE.str(), "U");
}

TEST_F(SoftwareFormTest, BackingUpFromTheCategoryRestoresItsDescriptionAndLandsOnTheNickname) {
  add_package("P1");
  press({key::Enter, key::Enter, key::Esc});
  open_form(2, "P1");
  ASSERT_FALSE(returned_);
  // Three keys make four waits; the last but one is the category being edited, before Esc.
  const screen::Grid& editing_code = screens_seen()[screens_seen().size() - 2];
  EXPECT_EQ(testing::text_at(editing_code, kCategoryRow, kSlotCol + 2, 28), "") << "the code shows alone";
  const screen::Grid& g = last_screen();
  EXPECT_EQ(testing::text_at(g, kCategoryRow, kSlotCol, 30), "Word Processing");
  EXPECT_EQ(int(g.at(7, 17).attr), kEditing) << "the nickname is edited";
}

TEST_F(SoftwareFormTest, ACategoryNotOnFileIsPickedFromItsLookup) {
  add_package("P1");
  // Two Enters reach the category, the Backspaces empty it, and c matches no code. BU sorts before
  // C, so the lookup opens on WP.
  press(keys_of({key::Enter, key::Enter, key::Backspace, key::Backspace, 'c', key::Enter}));
  press({key::Enter});  // picks WP, the nearest following code
  open_form(2, "P1");
  ASSERT_FALSE(returned_);
  EXPECT_EQ(REG.CATEGORY.str(), "WP");
  EXPECT_EQ(testing::text_at(last_screen(), kCategoryRow, kSlotCol, 30), "Word Processing");
  EXPECT_EQ(int(last_screen().at(11, 24).attr), kEditing) << "on to the publisher";
}

TEST_F(SoftwareFormTest, AnInquiryClosesWithEnterThoughItsPublisherIsGone) {
  add_package("P1");
  // add() left P1 as the current record, so put() rewrites it with a publisher that is not on
  // file.
  REG.AUTHOR = "GONE";
  data::reg_file().put();
  press({key::Enter});
  open_form(5, "P1");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(ACTION_CODE, 0);
  EXPECT_EQ(testing::text_at(last_screen(), 11, 24, 30), "") << "no name for a publisher not on file";
}

TEST_F(SoftwareFormTest, TheHintShowsOnceANewPackageHasANickname) {
  press(keys_of({"Product"sv, key::Enter, "P1"sv, key::Enter}));
  open_form(1);
  ASSERT_FALSE(returned_);
  // Screen 0 is the wait for the first key, so screen 1 shows the form after the P of Product.
  EXPECT_EQ(testing::text_at(screens_seen()[1], kHintRow, kHintCol, 26), "");
  EXPECT_EQ(testing::text_at(last_screen(), kHintRow, kHintCol, 26), "<F2> = Installation Update");
}

TEST_F(SoftwareFormTest, TheSoftwareTableAddsChangesAndDeletesThroughTheForm) {
  add_package("AB");
  add_package("ZZ");
  install("AB", "PC1");
  // After the deletion and the addition the table stands on the new NW, so Alt-C changes that one
  // and the X makes New into NewX.
  press(keys_of({key::Del, 'Y', key::Enter,                                                  // AB and its installation
                 key::Ins, "New"sv, key::Enter, "nw"sv, key::Enter, "wp"sv, key::Enter, "acme"sv, key::CtrlEnter,
                 key::alt('c'), 'X', key::CtrlEnter,                                         // the new one changed
                 key::alt('q')}));
  // With an empty buffer and no current record the table opens at its first record, AB, which Del
  // then hits, and not at ZZ, the one added last.
  data::reg_file().get_by_number(0);
  data::reg_file().clear();
  ACTION_CODE = 4;
  ASSERT_TRUE(run(SWREGT));
  // A completed form leaves 0 in ACTION_CODE, so the 4 also shows that the table's own code is
  // back after three forms.
  EXPECT_EQ(ACTION_CODE, 4) << "left with Alt-Q: nothing picked";
  EXPECT_FALSE(package("AB"));
  EXPECT_TRUE(installations().empty());
  ASSERT_TRUE(package("NW"));
  EXPECT_EQ(REG.PRODUCT.trimmed(), "NewX");
  EXPECT_TRUE(package("ZZ"));
}

TEST_F(SoftwareFormTest, AFormLeftFromTheTableGivesTheTableBackWhole) {
  add_package("P1");
  // Ins opens the form over the table and Esc closes it. The script ends there, so the last screen
  // shows the table waiting again.
  press({key::Ins, key::Esc});
  data::reg_file().get_by_number(0);
  ACTION_CODE = 4;
  EXPECT_FALSE(run(SWREGT));
  const screen::Grid& g = last_screen();
  EXPECT_EQ(g.at(6, 63).ch, 0xDA) << "the table's box";
  EXPECT_EQ(testing::text_at(g, 7, 66, 8), "P1");
  EXPECT_EQ(testing::text_at(g, 22, 62, 7), "Search:");
}

// The nicknames are chosen around WP: WP51 and WP6 begin with it, AB sorts before it and ZZ after.
// Upkeep that matches a prefix or runs on too far would change one of their installations and fail
// the comparison.
class SoftwareUpkeepTest : public SoftwareFormTest {
 protected:
  void SetUp() override {
    SoftwareFormTest::SetUp();
    for (const char* nick : {"AB", "WP", "WP51", "WP6", "ZZ"}) add_package(nick);
    // WP on three systems among fifty other installations.
    for (int i = 1; i <= 12; ++i) {
      const std::string system = "PC" + std::to_string(i);
      // WP6 goes on PC1 and PC2 alone, so a rename of WP to WP6 collides on two systems and is
      // free on PC3.
      for (const char* nick : {"AB", "WP51", "ZZ", "WP6"})
        if (!(std::string(nick) == "WP6" && i > 2)) install(nick, system);
    }
    for (const char* system : {"PC1", "PC2", "PC3"}) install("WP", system);
    // Taken in key order after the last install: 41 entries, 3 of them of WP.
    before_ = installations();
  }
  // The installations as they were with `from`'s replaced by `to`'s.
  std::vector<std::string> renamed(std::string_view from, std::string_view to, std::vector<std::string> keep = {}) {
    // Splits each entry at its colon. From WP to WP6 with PC1 and PC2 kept, WP:PC1 and WP:PC2 pass
    // unchanged and WP:PC3 becomes WP6:PC3. An empty `to` drops the entries, as a deletion does.
    std::vector<std::string> out;
    for (const std::string& i : before_) {
      const std::string software = i.substr(0, i.find(':')), system = i.substr(i.find(':') + 1);
      if (software != from || std::find(keep.begin(), keep.end(), system) != keep.end()) {
        out.push_back(i);
      } else if (!to.empty()) {
        out.push_back(std::string(to) + ":" + system);
      }
    }
    // String order need not be key order: the colon sorts after the digits, so WP51:PC1 comes
    // before WP:PC1. The list from the file is sorted the same way before the two are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> before_;
};

TEST_F(SoftwareUpkeepTest, RenamingAPackageRenamesExactlyItsInstallations) {
  press(keys_of({key::Enter, key::Backspace, key::Backspace, "P9"sv, key::CtrlEnter}));
  open_form(2, "WP");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(ACTION_CODE, 0);
  EXPECT_EQ(sorted(installations()), renamed("WP", "P9"));
  EXPECT_TRUE(package("P9"));
  EXPECT_FALSE(package("WP"));
  EXPECT_TRUE(saw_status("Updating Software by System Records"));
}

TEST_F(SoftwareUpkeepTest, AnInstallationAlreadyUnderTheNewNicknameKeepsTheOld) {
  // WP6 is on PC1 and PC2 already; renaming WP to WP6 is refused by the form's
  // duplicate test, so the package WP6 goes first.
  data::REG.NICKNAME = "WP6";
  data::reg_file().get(data::REG_KEY::BY_NICKNAME);
  // Erased at the file and not through the form, whose deletion would take WP6's installations
  // along; they must stay for WP to collide with.
  data::reg_file().erase();
  press(keys_of({key::Enter, key::Backspace, key::Backspace, "WP6"sv, key::CtrlEnter}));
  open_form(2, "WP");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(sorted(installations()), renamed("WP", "WP6", {"PC1", "PC2"}));
}

TEST_F(SoftwareUpkeepTest, DeletingAPackageDeletesExactlyItsInstallations) {
  press({'Y', key::Enter});
  open_form(3, "WP");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(sorted(installations()), renamed("WP", ""));
  EXPECT_FALSE(package("WP"));
  EXPECT_TRUE(package("WP51"));
  EXPECT_TRUE(saw_status("Deleting Software by System Records"));
}

TEST_F(SoftwareUpkeepTest, OnlyTheProductChangedTouchesNoInstallation) {
  press({'X', key::Enter, key::Enter, key::CtrlEnter});
  open_form(2, "WP");
  ASSERT_TRUE(returned_);
  // Compared unsorted, so the key order has to be unchanged as well.
  EXPECT_EQ(installations(), before_);
  EXPECT_FALSE(saw_status("Updating Software by System Records"));
}

TEST_F(SoftwareUpkeepTest, ANicknameTakenMeanwhileUndoesTheWholeChange) {
  // Another user adds P9 while this one waits at the prompt.
  keys().actions[15] = [] {
    // A second file object with its own buffer plays the other user, so REG and the form's current
    // record are not disturbed.
    data::RegRecord other_buffer{};
    records::IndexedFile other(data::reg_layout(), &other_buffer);
    other.open();
    other.clear();
    other_buffer.NICKNAME = "P9";
    other.add();
  };
  press(keys_of({key::Enter, key::Backspace, key::Backspace, "P9"sv}));
  // Sends nine Enters, for fields 3, 6, 8, 9, 10 and 12 to 15. After the five keys above they are
  // keys 6 to 14, so the prompt waits for key 15, the number used in actions. A change to the
  // script must keep the two in step.
  for (int field = 3; field <= 15; ++field)
    if (field != 4 && field != 5 && field != 7 && field != 11) press({key::Enter});
  press({key::Enter});  // at the prompt, after the other user's add
  open_form(2, "WP");
  // The nickname was still free when it was typed. The clash comes at the write, so the form
  // reports it and waits again instead of returning.
  ASSERT_FALSE(returned_);
  EXPECT_EQ(installations(), before_) << "the installations keep the old nickname";
  EXPECT_TRUE(package("WP"));
  EXPECT_EQ(testing::text_at(last_screen(), kMessageRow, kMessageCol, 30), "         CREATES DUPLICATE KEY");
  EXPECT_EQ(int(last_screen().at(6, 17).attr), kEditing) << "back at the product";
}

TEST_F(SoftwareUpkeepTest, TheInstallationHeldByAnInstallationFormSurvivesTheUpkeep) {
  // SWREGES from the software lookup of an installation form: that form holds the
  // installation WP on PC2 in the SBS buffer, read by pointer, edited.
  SBS.SOFTWARE = "WP";
  SBS.SYSTEMID = "PC2";
  data::sbs_file().get(data::SBS_KEY::BY_SOFTWARE);
  const int64_t held = data::sbs_file().pointer();
  // Makes the buffer differ from the file, so reading the record again would not pass for keeping
  // the buffer.
  SBS.SOFTWARE = "EDITED";
  const data::SbsRecord before = SBS;
  ASSERT_TRUE(package("WP"));
  ACTION_CODE = 2;
  press(keys_of({key::Enter, key::Backspace, key::Backspace, "P9"sv, key::CtrlEnter}));
  ASSERT_TRUE(run(SWREGES));
  // This check and the next come before installations(), which reads through the same buffer and
  // moves the pointer. On file the held record is itself renamed, to P9 on PC2, while the buffer
  // keeps its edited text.
  EXPECT_EQ(std::memcmp(&SBS, &before, sizeof SBS), 0);
  EXPECT_EQ(data::sbs_file().pointer(), held);
  EXPECT_EQ(sorted(installations()), renamed("WP", "P9"));
}

}  // namespace
}  // namespace kel::maintenance

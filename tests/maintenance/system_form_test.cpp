// The system/user form through the headless terminal: its window, the duplicate
// test, and the installations kept in step with the id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/system_forms.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::USE;
using testing::keys_of;
using namespace std::string_view_literals;

// Three systems carry AB and WP, six installations in all. PC10 begins with PC1, so upkeep that
// matched only the start of the id would show. The package WP is on file to prove that it outlives
// a deleted system.
class SystemFormTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    for (const char* id : {"PC1", "PC10", "PC2"}) {
      data::use_file().clear();
      USE.SYSTEMID = id;
      USE.DESCRIPTION = "System " + std::string(id);
      data::use_file().add();
      for (const char* software : {"AB", "WP"}) install(software, id);
    }
    data::reg_file().clear();
    data::REG.NICKNAME = "WP";
    data::reg_file().add();
  }
  void open_form(int16_t action, std::string_view id = "") {
    // Adding starts from an empty buffer with no current record; the other actions need the system
    // read first, as the form works on the current record.
    if (action == 1) {
      data::use_file().get_by_number(0);
      data::use_file().clear();
    } else {
      USE.SYSTEMID = id;
      data::use_file().get(data::USE_KEY::BY_SYSTEMID);
      ASSERT_EQ(records::errorcode(), 0);
    }
    ACTION_CODE = action;
    returned_ = run(SWUSEE);
  }
  bool returned_ = false;
};

TEST_F(SystemFormTest, TheIdsInstallationsFollowTheSystem) {
  struct Case {
    const char* name;
    int16_t action;
    std::vector<int> keys;
    std::vector<std::string> after;
    std::string status;  // what the status line said while the installations changed
  };
  // Backspace cuts PC1 to PC and the 9 makes it PC9. In the last case the id is unchanged, so no
  // installation moves and no status line is expected.
  const Case kCases[] = {
      {"PC1 becomes PC9; PC10 is untouched", 2,
       keys_of({key::Enter, key::Backspace, '9', key::CtrlEnter}),
       {"AB:PC10", "AB:PC2", "AB:PC9", "WP:PC10", "WP:PC2", "WP:PC9"}, "Updating System by Software Records"},
      {"a deletion takes its installations; the packages stay", 3, keys_of({'Y', key::Enter}),
       {"AB:PC10", "AB:PC2", "WP:PC10", "WP:PC2"}, "Deleting System by Software Records"},
      {"only the description changed", 2, keys_of({'X', key::CtrlEnter}),
       {"AB:PC1", "AB:PC10", "AB:PC2", "WP:PC1", "WP:PC10", "WP:PC2"}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    press(c.keys);
    const std::string row_25 = screen::grid().row_text(25);
    open_form(c.action, "PC1");
    ASSERT_TRUE(returned_);
    EXPECT_EQ(ACTION_CODE, 0);
    std::vector<std::string> now = installations();
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, c.after);
    EXPECT_EQ(trim(dialogs::status_text()), c.status);
    // Reads the live screen and not a recorded one, because the status line closes after the
    // form's last wait.
    EXPECT_EQ(screen::grid().row_text(25), row_25) << "the status line gave row 25 back";
    data::REG.NICKNAME = "WP";
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    EXPECT_EQ(records::errorcode(), 0) << "the package stays";
  }
}

// The prompt backs up to the id on Esc or Up, in both forms; any other key but Enter
// beeps and the prompt stays.
TEST_F(SystemFormTest, ThePromptBacksUpToTheIdOnEscOrUp) {
  struct Case {
    const char* name;
    void (*form)();
    int key;  // at the prompt
    bool backs_up;
  };
  const Case kCases[] = {
      {"Esc in SWUSEE", SWUSEE, key::Esc, true},   {"Up in SWUSEE", SWUSEE, key::Up, true},
      {"Esc in SWUSEES", SWUSEES, key::Esc, true}, {"Up in SWUSEES", SWUSEES, key::Up, true},
      {"a letter beeps", SWUSEE, 'x', false},      {"Shift-Tab beeps", SWUSEE, key::ShiftTab, false},
  };
  // Nine keys, so the prompt is recorded screen 9, counted from 0, and the screen after the tested
  // key is number 10, which is size() + 1.
  const std::vector<int> to_the_prompt = keys_of({"Desk"sv, key::Enter, "pc5"sv, key::Enter});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    press(to_the_prompt);
    press({c.key});
    // Backed up, the id is edited again and written as it then stands.
    if (c.backs_up) press(keys_of({key::Backspace, '6', key::Enter, key::Enter}));
    data::use_file().get_by_number(0);
    data::use_file().clear();
    ACTION_CODE = 1;
    // After Esc or Up the script changes PC5 to PC6 and accepts it, so the form returns. After a
    // refused key no keys are left and the form is still waiting.
    EXPECT_EQ(run(c.form), c.backs_up);
    const screen::Grid& after_the_key = screens_seen()[to_the_prompt.size() + 1];
    EXPECT_EQ(int(after_the_key.at(7, 19).attr), c.backs_up ? 0x70 : 0x1F) << "whether the id is edited";
    EXPECT_EQ(keys().beeps(), c.backs_up ? 0 : 1);
    if (!c.backs_up) continue;
    EXPECT_EQ(ACTION_CODE, 0);
    // PC5 must be missing: reaching the prompt the first time writes nothing, and the id goes to
    // the file as it stood when accepted.
    for (auto [id, on_file] : {std::pair{"PC6", true}, {"PC5", false}}) {
      USE.SYSTEMID = id;
      data::use_file().get(data::USE_KEY::BY_SYSTEMID);
      EXPECT_EQ(records::errorcode() == 0, on_file) << id;
    }
  }
}

// Another copy of the program renames PC1 to PC5, installations and all.
void their_rename() {
  // Buffers and file objects of its own leave USE, SBS and the current records of the form under
  // test alone, as another process would.
  data::UseRecord use{};
  data::SbsRecord sbs{};
  records::IndexedFile systems(data::use_layout(), &use), installed(data::sbs_layout(), &sbs);
  systems.open();
  installed.open();
  use.SYSTEMID = "PC1";
  systems.get(data::USE_KEY::BY_SYSTEMID);
  use.SYSTEMID = "PC5";
  systems.put();
  ASSERT_EQ(records::errorcode(), 0) << records::error();
  // Each installation is found by its whole key, software and system, before the system is
  // changed; put() then rewrites the record just read.
  for (const char* software : {"AB", "WP"}) {
    sbs.SOFTWARE = software;
    sbs.SYSTEMID = "PC1";
    installed.get(data::SBS_KEY::BY_SOFTWARE);
    sbs.SYSTEMID = "PC5";
    installed.put();
    ASSERT_EQ(records::errorcode(), 0) << records::error();
  }
}

// A rename of PC1 to PC9 that meets the other user's rename writes nothing, not
// even the installations, and the form starts again from PC5; accepted again, it
// moves PC5's installations.
TEST_F(SystemFormTest, ARenameThatMeetsAnotherUsersRenameStartsAgainFromTheirs) {
  // The same keys serve twice: Backspace and 9 turn PC1 into PC9 and, once the form has started
  // again, PC5 into PC9.
  const std::vector<int> rename_to_9 = keys_of({key::Enter, key::Backspace, '9', key::CtrlEnter});
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "accepted again" : "refused");
    restart();
    // Runs at the wait for the first key, when the form has already opened on PC1 but nothing is
    // typed, so the clash is met at the write.
    keys().actions[1] = their_rename;
    press(rename_to_9);
    if (again) press(rename_to_9);
    open_form(2, "PC1");
    std::vector<std::string> now = installations();
    std::sort(now.begin(), now.end());
    if (!again) {
      ASSERT_FALSE(returned_);
      // All six stand as the other user left them; an upkeep that had gone ahead of the refused
      // change would have left entries under PC9.
      EXPECT_EQ(now, (std::vector<std::string>{"AB:PC10", "AB:PC2", "AB:PC5", "WP:PC10", "WP:PC2", "WP:PC5"}));
      EXPECT_EQ(testing::text_at(last_screen(), 4, 47, 30), "Record changed by another user");
      EXPECT_EQ(testing::text_at(last_screen(), 7, 19, 8), "PC5");
      EXPECT_EQ(int(last_screen().at(6, 19).attr), 0x70) << "back at the description";
      continue;
    }
    ASSERT_TRUE(returned_);
    EXPECT_EQ(ACTION_CODE, 0);
    EXPECT_EQ(now, (std::vector<std::string>{"AB:PC10", "AB:PC2", "AB:PC9", "WP:PC10", "WP:PC2", "WP:PC9"}));
    for (const char* id : {"PC1", "PC5", "PC9"}) {
      USE.SYSTEMID = id;
      data::use_file().get(data::USE_KEY::BY_SYSTEMID);
      EXPECT_EQ(records::errorcode() == 0, std::string(id) == "PC9") << id;
    }
  }
}

TEST_F(SystemFormTest, AnIdTakenInAnotherCaseIsRefused) {
  // The id is tested when Enter leaves it, before the prompt, and pc2 counts as the PC2 on file.
  press(keys_of({"Laptop"sv, key::Enter, "pc2"sv, key::Enter}));
  open_form(1);
  ASSERT_FALSE(returned_);
  EXPECT_EQ(keys().beeps(), 1);
  EXPECT_EQ(testing::text_at(last_screen(), 4, 47, 30), "       Creates Duplicate Entry");
  EXPECT_EQ(int(last_screen().at(7, 19).attr), 0x70) << "still on the id";
}

TEST_F(SystemFormTest, ItsWindowSavesWhatItCoversAndHasItsTitle) {
  // Marks a cell before the window opens, so finding the mark again after closing shows that the
  // window saved what lay there.
  screen::grid().at(10, 10) = {'#', 0x4E};
  press({key::Esc});
  open_form(2, "PC1");
  ASSERT_TRUE(returned_);
  // Recorded at the wait for Esc, with the window still open, whereas the check of the mark below
  // reads the live screen after it closed.
  const screen::Grid& g = last_screen();
  EXPECT_EQ(g.text(3, 6, 23), "System/User Information");
  EXPECT_EQ(int(g.at(3, 6).attr), 0x1E);
  EXPECT_EQ(g.text(5, 51, 26), "<F2> = Installation Update");
  EXPECT_EQ(testing::text_at(g, 6, 6, 11), "System/User");
  EXPECT_EQ(testing::text_at(g, 6, 19, 30), "System PC1");
  EXPECT_EQ(testing::text_at(g, 7, 19, 8), "PC1");
  EXPECT_EQ(screen::grid().at(10, 10).ch, '#') << "put back";
}

TEST_F(SystemFormTest, F2InAnInquiryOpensTheInstalledSoftwareAndEnterThenCloses) {
  press({key::f(2), key::Esc, key::Enter});
  open_form(5, "PC1");
  ASSERT_TRUE(returned_);
  EXPECT_EQ(ACTION_CODE, 0);
  // Screen 1 follows F2, the first key, and so shows the table before Esc closes it.
  const screen::Grid& in_table = screens_seen()[1];
  bool titled = false;
  for (int row = 1; row <= screen::kRows; ++row) titled |= in_table.row_text(row).find("Installed Software") != std::string::npos;
  EXPECT_TRUE(titled) << "the installation table was open";
  EXPECT_EQ(USE.SYSTEMID.trimmed(), "PC1");
}

TEST_F(SystemFormTest, F2BeforeANewSystemHasAnIdOpensNoTable) {
  // The fixture already has installations, so the list is compared with itself instead of being
  // expected empty.
  const std::vector<std::string> before = installations();
  // F2 is tried on the description and again on the empty id, and each try beeps.
  press(keys_of({"New system"sv, key::f(2), key::Enter, key::f(2), key::Esc, key::Esc}));
  open_form(1);
  ASSERT_TRUE(returned_);
  EXPECT_EQ(keys().beeps(), 2);
  for (const screen::Grid& g : screens_seen())
    for (int row = 1; row <= screen::kRows; ++row) EXPECT_EQ(g.row_text(row).find("Installed Software"), std::string::npos);
  EXPECT_EQ(installations(), before);
}

TEST_F(SystemFormTest, TheVariantFromTheLookupHasNoHint) {
  // A marker in the global hint text: SWUSEES must neither show a hint nor overwrite this one.
  data::HINT_TEXT = "untouched";
  USE.SYSTEMID = "PC1";
  data::use_file().get(data::USE_KEY::BY_SYSTEMID);
  ACTION_CODE = 2;
  // No key is scripted, so the form stops at its first wait and the last screen shows it as
  // opened.
  EXPECT_FALSE(run(SWUSEES));
  EXPECT_EQ(testing::text_at(last_screen(), 5, 51, 26), "");
  EXPECT_EQ(data::HINT_TEXT.trimmed(), "untouched");
}

}  // namespace
}  // namespace kel::maintenance

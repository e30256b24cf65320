// The category form through the headless terminal: the add, change, delete and
// inquiry paths, the duplicate test when the code is left, completion with
// Ctrl-Enter, and the outcomes of the write.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "maintenance/category_publisher_forms.h"
#include "maintenance/maintenance_fixture.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;

// Screen places of the form (window at row 3, column 3).
constexpr int kMessageRow = 4, kMessageCol = 47;
constexpr int kCodeRow = 7, kEntryCol = 17;
constexpr screen::Attr kEditing = 0x70;

std::string message_on(const screen::Grid& g) { return g.text(kMessageRow, kMessageCol, 30); }
std::string right_justified(std::string_view text) { return pad("", 30 - text.size()) + std::string(text); }

class CategoryFormTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    add_category("AB", "Accounting");
    add_category("WP", "Word Processing");
  }
  // Opens the form as its callers do: the buffer empty with no current record for an
  // add, the record read for the other modes.
  void open_form(int16_t action, std::string_view code = "") {
    if (action == 1) {
      data::cat_file().get_by_number(0);
      data::cat_file().clear();
    } else {
      read_category(code);
    }
    ACTION_CODE = action;
    returned_ = run(SWCATE);
  }
  bool returned_ = false;
};

const std::map<std::string, std::string> kStart{{"AB", "Accounting"}, {"WP", "Word Processing"}};

TEST_F(CategoryFormTest, ModesEndWithTheFileAndActionCodeAsTheUserLeftThem) {
  struct Case {
    const char* name;
    int16_t action;
    const char* code;  // the record the caller read
    std::vector<int> keys;
    int16_t action_after;
    std::map<std::string, std::string> file_after;
  };
  auto typed = [](std::string_view text, std::vector<int> then) {
    std::vector<int> keys(text.begin(), text.end());
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  };
  std::map<std::string, std::string> with_games = kStart;
  with_games["GA"] = "Games";
  std::map<std::string, std::string> renamed = kStart;
  renamed["AB"] = "AccountingX";
  std::map<std::string, std::string> recoded{{"AC", "Accounting"}, {"WP", "Word Processing"}};
  const std::map<std::string, std::string> without_ab{{"WP", "Word Processing"}};

  const Case kCases[] = {
      {"add: the code is upper-cased", 1, "", typed("Games", {key::Enter, 'g', 'a', key::Enter, key::Enter}), 0,
       with_games},
      {"add left with Esc from the first entry", 1, "", typed("Games", {key::Esc}), 1, kStart},
      {"change only the description", 2, "AB", {'X', key::Enter, key::Enter, key::Enter}, 0, renamed},
      {"change the code to a free one", 2, "AB", {key::Enter, key::Backspace, 'C', key::Enter, key::Enter}, 0,
       recoded},
      {"Esc in a change after editing writes nothing", 2, "AB", {'X', key::Esc}, 2, kStart},
      {"delete after Yes", 3, "AB", {'Y', key::Enter}, 0, without_ab},
      {"a declined deletion is a finished job", 3, "AB", {key::Enter}, 0, kStart},
      {"Esc at the deletion prompt declines too", 3, "AB", {'Y', key::Esc}, 0, kStart},
      {"an inquiry closed with Enter", 5, "AB", {key::Enter}, 0, kStart},
      {"an inquiry closed with Esc", 5, "AB", {key::Esc}, 0, kStart},
      {"an inquiry closed with Ctrl-Enter", 5, "AB", {key::CtrlEnter}, 0, kStart},
      {"Up at the end of an inquiry closes it as Esc does", 5, "AB", {key::Up}, 0, kStart},
      {"Ctrl-Esc leaves at once", 2, "AB", {'X', key::CtrlEsc}, 2, kStart},
      {"Ctrl-Enter in the first entry of a complete record writes at once", 2, "AB", {'X', key::CtrlEnter}, 0,
       renamed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    for (int k : c.keys) keys().press(k);
    open_form(c.action, c.code);
    EXPECT_TRUE(returned_);
    EXPECT_EQ(ACTION_CODE, c.action_after);
    EXPECT_EQ(categories(), c.file_after);
  }
}

TEST_F(CategoryFormTest, ACodeTakenInAnotherCaseIsRefusedWhenTheCodeIsLeft) {
  type("Business");
  press({key::Enter, 'a', 'b', key::Enter});
  // Corrected in place: the cursor stayed on the code.
  press({key::Backspace, key::Backspace, 'b', 'u', key::Enter, key::Enter});
  open_form(1);

  ASSERT_TRUE(returned_);
  EXPECT_EQ(keys().beeps(), 1);
  const screen::Grid& refused = screens_seen()[screens_seen().size() - 5];  // waiting for the correction
  EXPECT_EQ(message_on(refused), right_justified("Creates Duplicate Entry"));
  EXPECT_EQ(int(refused.at(kCodeRow, kEntryCol).attr), kEditing);
  // Only opening the form sets the slot from ACTION_CODE: the words stay.
  EXPECT_EQ(message_on(last_screen()), right_justified("Creates Duplicate Entry"));
  EXPECT_EQ(category("BU"), "Business");
  EXPECT_EQ(category("AB"), "Accounting");
  EXPECT_EQ(ACTION_CODE, 0);
}

TEST_F(CategoryFormTest, ChangingTheCodeToAnExistingOneIsRefused) {
  press({key::Enter, key::Backspace, key::Backspace, 'w', 'p', key::Enter});
  open_form(2, "AB");
  EXPECT_FALSE(returned_);
  EXPECT_EQ(keys().beeps(), 1);
  EXPECT_EQ(message_on(last_screen()), right_justified("Creates Duplicate Entry"));
  EXPECT_EQ(int(last_screen().at(kCodeRow, kEntryCol).attr), kEditing);
  EXPECT_EQ(category("AB"), "Accounting");
}

TEST_F(CategoryFormTest, CtrlEnterStopsWhereTheRecordIsNotComplete) {
  struct Case {
    const char* name;
    std::string code;
    int beeps;
    std::string message;
  };
  const Case kCases[] = {
      {"a blank code", "", 0, "Record will be Added"},
      {"a code that exists", "wp", 1, "Creates Duplicate Entry"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    type("Games");
    press({key::Enter});
    type(c.code);
    press({key::Up, key::CtrlEnter});
    open_form(1);
    EXPECT_FALSE(returned_);
    EXPECT_EQ(keys().beeps(), c.beeps);
    EXPECT_EQ(int(last_screen().at(kCodeRow, kEntryCol).attr), kEditing);
    EXPECT_EQ(message_on(last_screen()), right_justified(c.message));
    EXPECT_EQ(categories(), kStart);
  }
}

TEST_F(CategoryFormTest, OnlyEnterAcceptsThePromptAndEndsAnInquiry) {
  struct Case {
    const char* name;
    int16_t action;
    std::vector<int> keys;  // the last one is the stray key
  };
  const Case kCases[] = {
      {"the confirmation prompt", 2, {key::Enter, key::Enter, 'x'}},
      {"the end of an inquiry", 5, {'x'}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    for (int k : c.keys) keys().press(k);
    open_form(c.action, "AB");
    EXPECT_FALSE(returned_) << "the form waits again";
    EXPECT_EQ(keys().beeps(), 1);
    EXPECT_EQ(ACTION_CODE, c.action);
  }
}

TEST_F(CategoryFormTest, AnInquiryGoesStraightToTheEndField) {
  open_form(5, "AB");
  ASSERT_FALSE(returned_);
  EXPECT_EQ(message_on(last_screen()), right_justified("Press <Enter> to Continue"));
  EXPECT_EQ(testing::text_at(last_screen(), 6, kEntryCol, 30), "Accounting");
  EXPECT_NE(int(last_screen().at(6, kEntryCol).attr), kEditing);
  EXPECT_FALSE(last_screen().cursor.visible);
}

TEST_F(CategoryFormTest, ADuplicateRefusedAtWriteTimeSendsTheUserBackToTheFirstEntry) {
  // Another user adds GA while this one waits at the prompt.
  keys().actions[10] = [] {  // the wait at the prompt
    data::CatRecord other_buffer;
    records::IndexedFile other(data::cat_layout(), &other_buffer);
    other.open();
    other_buffer.CATEGORY = "GA";
    other_buffer.DESCRIPTION = "Other user";
    other.add();
  };
  type("Games");
  press({key::Enter, 'g', 'a', key::Enter, key::Enter});
  open_form(1);
  ASSERT_FALSE(returned_);
  EXPECT_EQ(message_on(last_screen()), right_justified("CREATES DUPLICATE KEY"));
  EXPECT_EQ(int(last_screen().at(6, kEntryCol).attr), kEditing);
  EXPECT_EQ(category("GA"), "Other user");
}

// Another copy of the program on the same files: its user changes or deletes AB.
void another_user(bool deletes) {
  data::CatRecord theirs;
  records::IndexedFile other(data::cat_layout(), &theirs);
  other.open();
  theirs.CATEGORY = "AB";
  other.get(data::CAT_KEY::BY_CATEGORY);
  if (deletes) {
    other.erase();
  } else {
    theirs.DESCRIPTION = "Theirs";
    other.put();
  }
  ASSERT_EQ(records::errorcode(), 0) << records::error();
}

// A change or deletion of a record that another user changed or deleted since the
// form read it writes nothing and does not stop the program: the form shows the
// record as it now stands, with the reason, back at the first entry (a deletion at
// its question); a record no longer on file closes the form once the reason has
// been seen.
TEST_F(CategoryFormTest, AWriteThatMeetsAnotherUsersWriteShowsTheRecordAsItNowStands) {
  struct Case {
    const char* name;
    int16_t action;
    bool they_delete;
    std::vector<int> keys;  // the other user writes at the first wait
    bool closes;            // after one more key
    const char* on_form;    // the description shown after the refusal
    int16_t action_after;
    std::map<std::string, std::string> file_after;
  };
  const std::map<std::string, std::string> theirs{{"AB", "Theirs"}, {"WP", "Word Processing"}};
  const std::map<std::string, std::string> without_ab{{"WP", "Word Processing"}};
  const Case kCases[] = {
      {"a change after their change", 2, false, {'X', key::Enter, key::Enter, key::Enter}, false, "Theirs", 2,
       theirs},
      {"a change after their deletion", 2, true, {'X', key::Enter, key::Enter, key::Enter, 'x'}, true, "AccountingX",
       0, without_ab},
      {"a deletion after their change", 3, false, {'Y', key::Enter}, false, "Theirs", 3, theirs},
      {"a deletion after their deletion", 3, true, {'Y', key::Enter, 'x'}, true, "Accounting", 0, without_ab},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    keys().actions[1] = [&c] { another_user(c.they_delete); };
    for (int k : c.keys) keys().press(k);
    open_form(c.action, "AB");
    EXPECT_EQ(returned_, c.closes);
    EXPECT_EQ(ACTION_CODE, c.action_after);
    EXPECT_EQ(categories(), c.file_after);
    EXPECT_FALSE(std::filesystem::exists("ERROR.LOG"));
    // The screen at the wait after the refusal.
    const screen::Grid& after = c.closes ? screens_seen().back() : last_screen();
    EXPECT_EQ(message_on(after), c.they_delete ? "Record deleted by another user" : "Record changed by another user");
    EXPECT_EQ(testing::text_at(after, 6, kEntryCol, 30), c.on_form);
    if (c.closes) continue;
    if (c.action == 3) {
      EXPECT_EQ(after.text(11, 29, 19), "Delete This Record?") << "asked again";
    } else {
      EXPECT_EQ(int(after.at(6, kEntryCol).attr), kEditing) << "back at the first entry";
    }
  }
}

TEST_F(CategoryFormTest, TheRecordAsItNowStandsIsWrittenAgainOrDeletedOnceSeen) {
  struct Case {
    int16_t action;
    std::vector<int> keys;  // after the refusal
    std::map<std::string, std::string> file_after;
  };
  const Case kCases[] = {
      {2, {'Z', key::Enter, key::Enter, key::Enter}, {{"AB", "TheirsZ"}, {"WP", "Word Processing"}}},
      {3, {'Y', key::Enter}, {{"WP", "Word Processing"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.action == 2 ? "changed" : "deleted");
    restart();
    keys().actions[1] = [] { another_user(false); };
    press(c.action == 2 ? std::vector<int>{'X', key::Enter, key::Enter, key::Enter} : std::vector<int>{'Y', key::Enter});
    press(c.keys);
    open_form(c.action, "AB");
    EXPECT_TRUE(returned_);
    EXPECT_EQ(ACTION_CODE, 0);
    EXPECT_EQ(categories(), c.file_after);
  }
}

TEST_F(CategoryFormTest, AnyOtherWriteErrorStopsAndTheFormReturnsDone) {
  // Another copy of the program is in the middle of its writes to the file while
  // this user accepts a change.
  data::CatRecord theirs;
  records::IndexedFile other(data::cat_layout(), &theirs);
  keys().actions[3] = [&other] {
    other.open();
    other.begin_writes();
    ASSERT_EQ(records::errorcode(), 0) << records::error();
  };
  press({'X', key::Enter, key::Enter, key::Enter, key::Enter});  // the last Enter continues at the stop
  open_form(2, "AB");
  other.end_writes(false);
  ASSERT_TRUE(returned_);
  const screen::Grid& stop = screens_seen().back();
  EXPECT_NE(stop.row_text(12).find("'FILE IS ALREADY LOCKED'"), std::string::npos) << stop.row_text(12);
  EXPECT_NE(stop.row_text(14).find("Press Esc to quit program, Enter to continue"), std::string::npos)
      << stop.row_text(14);
  EXPECT_EQ(ACTION_CODE, 0);
  EXPECT_EQ(categories(), kStart);
}

}  // namespace
}  // namespace kel::maintenance

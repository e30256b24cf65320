// The form engine's hooks, each through a tiny form of its own, so that a fault
// shows in the engine rather than in an instance: field actions and what they tell
// the engine, an alerted key of the instance, the write step, the locals of a run
// when forms nest, and a looked-up code covered by its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maintenance/calls.h"
#include "maintenance/form_frame.h"
#include "maintenance/lookup_tables.h"
#include "maintenance/maintenance_fixture.h"
#include "services/screen/field_builders.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::CAT;

// 1 hot, 2 description, 3 code (key), 4 pause, 5 write now, 6 inquiry end.
FormSpec tiny_form() {
  return form_frame({.file = data::cat_file,
                     .window = {3, 3, 20, 76, kFormColour, true, {}, {}},
                     .first = {2, 75},
                     .fields = {screen::entry_field(4, 15, screen::var(CAT.DESCRIPTION), {.required = true}),
                                screen::entry_field(5, 15, screen::var(CAT.CATEGORY), {.required = true})},
                     .message = {2, 45},
                     .hint = std::nullopt,
                     .prompt = Place{20, 20},
                     .end = {20, 59},
                     .key_field = 3,
                     .duplicate_keys = {data::CAT_KEY::BY_CATEGORY}});
}

class FormEngineTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    add_category("AB", "Accounting");
    data::cat_file().get_by_number(0);
    data::cat_file().clear();
    ACTION_CODE = 1;
  }
  std::vector<std::string> calls_;
};

TEST_F(FormEngineTest, AFieldActionRunsBeforeTheDesignsAndSaysWhatFollows) {
  struct Case {
    const char* name;
    Then then;            // what the instance's action on the key field answers
    bool duplicate_test;  // the design's own action ran after it
    bool returned;
  };
  const Case kCases[] = {
      {"Standard: the design's duplicate test follows", Then::Standard, true, false},
      {"Done: the design's action is skipped", Then::Done, false, false},
      {"Leave: the form returns at once", Then::Leave, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    FormSpec spec = tiny_form();
    std::vector<int> seen;
    spec.field_actions[3] = [&](Form& f) {
      seen.push_back(f.screen().field());
      return c.then;
    };
    type("Dup");
    press({key::Enter});
    type("ab");
    press({key::Enter});
    EXPECT_EQ(run([&] { run_form(spec); }), c.returned);
    EXPECT_EQ(seen, std::vector<int>{3});
    EXPECT_EQ(trim(data::MESSAGE_TEXT.view()) == "Creates Duplicate Entry", c.duplicate_test);
  }
}

TEST_F(FormEngineTest, AnInstancesAlertedKeyReachesItsHookFromTheFieldBeingEdited) {
  FormSpec spec = tiny_form();
  spec.extra_alerts = {key::f(2)};
  std::vector<int> fields;
  spec.on_alert = [&](Form& f) {
    fields.push_back(f.screen().field());
    call_from_field(f.screen(), [] { data::MESSAGE_TEXT = "clobbered"; });
    return fields.size() == 2 ? Then::Leave : Then::Done;
  };
  type("Text");
  press({key::f(2), key::Enter, key::f(2)});
  ASSERT_TRUE(run([&] { run_form(spec); }));
  EXPECT_EQ(fields, (std::vector<int>{2, 3}));
  EXPECT_EQ(CAT.DESCRIPTION.trimmed(), "Text");  // the screen value taken before the call
  EXPECT_EQ(ACTION_CODE, 1);
  EXPECT_EQ(trim(data::MESSAGE_TEXT.view()), "Record will be Added");  // SETMEMMSG after it
}

TEST_F(FormEngineTest, TheWriteStepsOutcomeIsHandledAsTheDesignSays) {
  FormSpec spec = tiny_form();
  int writes = 0;
  spec.write = [&](Form&) {
    // The first write meets a duplicate (another user took the code meanwhile).
    ++writes;
    if (writes == 1) {
      add_category("GA", "Games");
      CAT.DESCRIPTION = "Mine";
      CAT.CATEGORY = "GA";
    }
    data::cat_file().add();
    return records::errorcode();
  };
  type("Mine");
  press({key::Enter, 'g', 'a', key::Enter, key::Enter});
  // Back at the first entry with the error text: the user corrects the code.
  press({key::Enter, key::Backspace, key::Backspace, 'g', 'b', key::Enter, key::Enter});
  ASSERT_TRUE(run([&] { run_form(spec); }));
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(ACTION_CODE, 0);
  EXPECT_EQ(category("GB"), "Mine");
  const std::string refused = std::string(30 - 21, ' ') + "CREATES DUPLICATE KEY";
  EXPECT_TRUE(std::any_of(screens_seen().begin(), screens_seen().end(),
                          [&](const screen::Grid& g) { return testing::text_at(g, 4, 47, 30) == refused; }));
}

TEST_F(FormEngineTest, EachRunHasItsOwnLocalsWhenFormsNest) {
  struct Locals {
    int depth;
    std::string typed;
  };
  static FormSpec spec = tiny_form();
  static int depth;
  static std::vector<std::string> seen;
  depth = 0;
  seen.clear();
  spec.new_state = [] { return std::any(Locals{++depth, ""}); };
  spec.extra_alerts = {key::f(2)};
  spec.on_open = [](Form& f) { f.state<Locals>().typed = std::string(CAT.DESCRIPTION.trimmed()); };
  spec.on_alert = [](Form& f) {
    if (f.state<Locals>().depth == 1) {
      call_from_field(f.screen(), [] {
        CAT.DESCRIPTION = "Inner";
        run_form(spec);
      });
    }
    seen.push_back(std::to_string(f.state<Locals>().depth) + ":" + f.state<Locals>().typed);
    return Then::Leave;
  };
  CAT.DESCRIPTION = "Outer";
  press({key::f(2), key::f(2)});
  ASSERT_TRUE(run([] { run_form(spec); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"2:Inner", "1:Outer"}));
}

// 1 hot, 2 product, 3 the gate, 4 the category code (its description covering it
// at window row 6, column 15), 5 pause, 6 write now, 7 inquiry end.
FormSpec form_with_a_code(ShownAlone shown_alone) {
  FormSpec spec = form_frame({.file = data::reg_file,
                              .window = {3, 3, 20, 76, kFormColour, true, {}, {}},
                              .first = {2, 75},
                              .fields = {screen::entry_field(4, 15, screen::var(data::REG.PRODUCT)),
                                         screen::pass_through_field(6, 3),
                                         screen::entry_field(6, 15, screen::var(data::REG.CATEGORY), {.upper = true})},
                              .message = {2, 45},
                              .hint = std::nullopt,
                              .prompt = Place{20, 20},
                              .end = {20, 59},
                              .key_field = 2,
                              .duplicate_keys = {}});
  spec.code_fields = {{.gate = 3,
                       .field = 4,
                       .back_to = 2,
                       .lookup = {.file = data::cat_file,
                                  .key = data::CAT_KEY::BY_CATEGORY,
                                  .code = screen::var(data::REG.CATEGORY),
                                  .key_field = screen::var(CAT.CATEGORY),
                                  .table = SWCATS},
                       .text = &CAT.DESCRIPTION,
                       .shown_alone = shown_alone}};
  return spec;
}

TEST_F(FormEngineTest, ALookedUpCodeIsCoveredByItsTextUntilTheUserMovesIntoIt) {
  constexpr int kSlotRow = 8, kSlotCol = 17;  // on the screen
  constexpr int kProductRow = 6, kCodeRow = kSlotRow, kAtThePause = 0;
  struct Case {
    const char* name;
    ShownAlone shown_alone;
    std::vector<int> keys;
    std::string slot;  // 30 columns from where the code starts, at the last wait
    int editing_row;   // the field being edited there (column 17)
  };
  const Case kCases[] = {
      {"on opening the text covers the code", ShownAlone::UntilCompleted, {}, "Word Processing", kProductRow},
      {"past the gate the code shows alone", ShownAlone::UntilCompleted, {key::Enter}, "WP", kCodeRow},
      {"the code left: covered again", ShownAlone::UntilCompleted, {key::Enter, key::Enter}, "Word Processing",
       kAtThePause},
      {"the code left: alone for the rest of the run", ShownAlone::ForTheRun, {key::Enter, key::Enter}, "WP",
       kAtThePause},
      {"backing up through the gate puts the text back", ShownAlone::ForTheRun, {key::Enter, key::Esc},
       "Word Processing", kProductRow},
      {"a code neither on file nor picked stays alone to be edited", ShownAlone::UntilCompleted,
       {key::Enter, key::Backspace, key::Backspace, 'x', key::Enter, key::Esc}, "X", kCodeRow},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    add_category("WP", "Word Processing");
    data::REG.PRODUCT = "Product";
    data::REG.CATEGORY = "WP";
    const FormSpec spec = form_with_a_code(c.shown_alone);
    press(c.keys);
    ASSERT_FALSE(run([&] { run_form(spec); }));
    const screen::Grid& g = last_screen();
    EXPECT_EQ(testing::text_at(g, kSlotRow, kSlotCol, 30), c.slot);
    if (c.editing_row != kAtThePause) {
      EXPECT_EQ(int(g.at(c.editing_row, kSlotCol).attr), 0x70);
    }
  }
}

}  // namespace
}  // namespace kel::maintenance

// The form engine's hooks, each through a tiny form of its own over the category
// file, so that a fault shows in the engine rather than in an instance: field
// actions and what they tell the engine, an alerted key of the instance, the write
// step, and the locals of a run when forms nest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maintenance/calls.h"
#include "maintenance/form_frame.h"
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

}  // namespace
}  // namespace kel::maintenance

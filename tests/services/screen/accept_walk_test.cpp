// ACCEPT moving over the fields of a form as the entry forms use them.
#include <vector>

#include "screen_fixture.h"
#include "services/screen/form_cycle.h"

namespace kel::screen::testing {
namespace {

// What one ACCEPT leaves behind: the field it completed, the key code the program sees, and the
// field selected for the next ACCEPT.
struct Completed {
  int field, keycode, selected;
  friend bool operator==(const Completed&, const Completed&) = default;
};

void PrintTo(const Completed& c, std::ostream* os) {
  *os << "{field " << c.field << ", key " << c.keycode << ", selected " << c.selected << "}";
}

class AcceptWalkTest : public ScreenTest {
 protected:
  // Runs ACCEPT `times` times with the program doing nothing in between.
  static std::vector<Completed> run(Screen& s, size_t times) {
    std::vector<Completed> out;
    for (size_t i = 0; i < times; ++i) {
      s.accept();
      out.push_back({s.field(), keycode(), s.selected()});
    }
    return out;
  }
  // These outlive the screens bound to them, and text typed in one walk is still there in the
  // next, since nothing resets them between cases.
  Str<5> a, b, c;
};

// 1 hot, 2-3 entries, 4 pass-through, 5 hot, 6 entry, 7 pause: the shape of the
// software form around its lookup gates.
ScreenDef form(Str<5>& a, Str<5>& b, Str<5>& c) {
  return screen_of({hot(), entry(var(a), 2), entry(var(b), 3), pass_through(), hot(), entry(var(c), 6), pause()});
}

struct WalkCase {
  const char* name;
  int start;
  std::vector<int> keys;
  std::vector<Completed> expected;
};

const int kEnter = key::Enter, kEsc = key::Esc, kUp = key::Up;

// In the first walk field 1 completes without a key and reports 0; 'x' Enter completes 2 and 'y'
// Tab completes 3. Fields 4 and 5 then need no key and repeat the Tab, 'z' Down completes 6, and
// 'p' ends the pause, after which the selection wraps from 7 to 1. Backwards, the entries passed
// on the way give no result: from 3, Esc Esc goes through 2 and reports only field 1.
const WalkCase kWalks[] = {
    {"forwards: hot and pass-through fields complete at once, keeping the last key",
     1,
     {'x', kEnter, 'y', key::Tab, 'z', key::Down, 'p'},
     {{1, 0, 2}, {2, kEnter, 3}, {3, key::Tab, 4}, {4, key::Tab, 5}, {5, key::Tab, 6}, {6, key::Down, 7}, {7, 'p', 1}}},
    {"Esc in the first entry backs into the hot first field", 2, {kEsc}, {{1, kEsc, 2}}},
    {"Up in the first entry completes the hot first field too", 2, {kUp}, {{1, kUp, 2}}},
    {"Esc walks back over entries to the first field", 3, {kEsc, kEsc}, {{1, kEsc, 2}}},
    {"Up backs into the entry before and edits it", 3, {kUp, kEnter}, {{2, kEnter, 3}}},
    {"Shift-Tab backs up like Up", 3, {key::ShiftTab, kEnter}, {{2, kEnter, 3}}},
    {"Esc into a hot field completes it", 6, {kEsc}, {{5, kEsc, 6}}},
    {"Up passes over a hot field and stops at the pass-through field", 6, {kUp}, {{4, kUp, 5}}},
    {"Esc at the pause backs into the entry before it", 7, {kEsc, kEnter}, {{6, kEnter, 7}}},
    {"Up at the pause backs up as Esc does", 7, {kUp, kEnter}, {{6, kEnter, 7}}},
};

TEST_F(AcceptWalkTest, WalksForwardsAndBackwardsOverTheFields) {
  for (const WalkCase& w : kWalks) {
    SCOPED_TRACE(w.name);
    SnapshotTerminal& terminal = fresh_terminal();
    for (int k : w.keys) terminal.press(k);
    Screen s(form(a, b, c));
    s.select(w.start);
    EXPECT_EQ(run(s, w.expected.size()), w.expected);
    // Keys left over would mean that a field completed too early, even with the expected results.
    EXPECT_EQ(terminal.pending(), 0u);
  }
}

TEST_F(AcceptWalkTest, AHotFieldSelectedAfterAnEscSeesItOnlyOnItsOwnScreen) {
  // The main menu and the tables step back into a hot field with Esc and then
  // select the field before it, which must still see the Esc.
  Screen s(form(a, b, c));
  // Esc in entry 2 completes hot field 1; selecting 1 again then completes it without a key, so it
  // can report Esc only if the earlier one is kept.
  const auto esc_back_then_first = [&] {
    press({kEsc});
    s.select(2);
    s.accept();
    s.select(1);
    s.accept();
  };
  esc_back_then_first();
  EXPECT_EQ((Completed{s.field(), keycode(), s.selected()}), (Completed{1, kEsc, 2}));

  struct Between {
    const char* name;
    void (*act)(HeadlessTerminal&);
  };
  // Each act must end that keeping. The called screen and ASK are given an Esc of their own, and
  // even that one must not reach the hot field, which then reports 0.
  const Between kBetween[] = {
      {"CLRKCD", [](HeadlessTerminal&) { set_keycode(0); }},
      {"a called procedure's screen",
       [](HeadlessTerminal& t) {
         Screen called(screen_of({pause()}));
         t.press(key::Esc);
         called.accept();
       }},
      {"ASK", [](HeadlessTerminal& t) {
         t.press(key::Esc);
         ask();
       }},
  };
  for (const Between& between : kBetween) {
    SCOPED_TRACE(between.name);
    esc_back_then_first();
    between.act(keys());
    s.select(1);
    s.accept();
    EXPECT_EQ((Completed{s.field(), keycode(), s.selected()}), (Completed{1, 0, 2}));
  }

  Screen opened(screen_of({hot()}));  // a screen opened after the Esc
  opened.accept();
  EXPECT_EQ(keycode(), 0);
}

TEST_F(AcceptWalkTest, EscInAnEntryThatIsTheFirstFieldCompletesIt) {
  Screen s(screen_of({entry(var(a)), entry(var(b), 3)}));
  press({'q', kEsc});
  s.accept();
  // There is no field before this one to back into, so the entry itself completes, stays selected,
  // and stores the "q" typed before the Esc.
  EXPECT_EQ((Completed{s.field(), keycode(), s.selected()}), (Completed{1, kEsc, 1}));
  EXPECT_EQ(a.str(), "q    ");
}

TEST_F(AcceptWalkTest, SelectMovesToAFieldAbsoluteOrRelative) {
  Screen s(form(a, b, c));
  press({kEnter});
  s.select(6);
  s.accept();
  ASSERT_EQ(s.field(), 6);
  // Counted from field 6, just completed, and not from 7, which is selected by then: 6 - 2 gives
  // 4.
  s.select_relative(-2);
  EXPECT_EQ(s.selected(), 4);
  s.select(99);  // no such field: the selection stays
  EXPECT_EQ(s.selected(), 4);
}

class CompletionTest : public AcceptWalkTest {
 protected:
  // 1 hot, 2 and 3 required entries, 4 pause, 5 hot (write), 6 pause (inquiry end).
  ScreenDef form_to_complete() {
    FieldDef second = entry(var(a), 2), third = entry(var(b), 3);
    second.required = third.required = true;
    return screen_of({hot(), second, third, pause(), hot(), pause("end")});
  }
};

TEST_F(CompletionTest, CtrlEnterRunsThroughThePauseToTheWriteFieldWithoutKeys) {
  a = "ab";
  b = "de";
  Screen s(form_to_complete());
  press({'c', key::CtrlEnter});
  s.select(2);
  ASSERT_EQ(accept_cycle(s), Cycle::Completing);
  EXPECT_EQ(a.trimmed(), "abc");  // the screen value taken before the completion
  // No key is queued any more, so a field that wanted one would throw; each result reports 0.
  // Field 6 is still ahead, which is why completing() stays true.
  EXPECT_EQ(run(s, 4), (std::vector<Completed>{{2, 0, 3}, {3, 0, 4}, {4, 0, 5}, {5, 0, 6}}));
  EXPECT_TRUE(s.completing());
}

TEST_F(CompletionTest, TheCycleHandsBackCtrlEscAndTheScreensOwnKeys) {
  a = "abc";
  Screen s(form_to_complete());
  s.select(2);
  press({key::f(2), key::CtrlEsc, key::f(2)});
  EXPECT_EQ(accept_cycle(s, {key::f(2)}), Cycle::Field);
  EXPECT_EQ((Completed{s.field(), keycode(), s.selected()}), (Completed{2, key::f(2), 2}));
  EXPECT_EQ(accept_cycle(s), Cycle::CtrlEsc);
  EXPECT_FALSE(s.completing());
  // Each pass alerts afresh: a key alerted for one pass is not alerted in the next.
  press({kEnter});
  // The F2 still queued is now an ordinary key that the entry ignores, and the Enter behind it
  // completes the field.
  accept_cycle(s);
  EXPECT_EQ(s.field(), 2);
  EXPECT_EQ(keycode(), kEnter);
}

TEST_F(CompletionTest, StopsAtABlankRequiredField) {
  a = "abc";
  Screen s(form_to_complete());
  s.select(2);
  s.select_complete();
  press({'z', kEnter});
  // Field 2 completes by itself; b is blank, so field 3 waits for the user's 'z' and Enter, and
  // completion is over.
  EXPECT_EQ(run(s, 2), (std::vector<Completed>{{2, 0, 3}, {3, kEnter, 4}}));
  EXPECT_FALSE(s.completing());
  EXPECT_EQ(b.trimmed(), "z");
}

TEST_F(CompletionTest, StopsWhenTheProgramSelectsTheFieldJustCompleted) {
  a = "abc";
  b = "de";
  Screen s(form_to_complete());
  s.select(2);
  s.select_complete();
  EXPECT_EQ(run(s, 2), (std::vector<Completed>{{2, 0, 3}, {3, 0, 4}}));
  // Field 4 is selected by now, so going to 3 is a step back to a field already passed; it ends
  // the completion, and the field needs an Enter again.
  s.select(3);  // the duplicate test refusing the key
  EXPECT_FALSE(s.completing());
  press({kEnter});
  EXPECT_EQ(run(s, 1), (std::vector<Completed>{{3, kEnter, 4}}));
}

TEST_F(CompletionTest, GoesOnWhenTheProgramSkipsForwardAndStopsWhenSentBack) {
  a = "abc";
  b = "de";
  Screen s(form_to_complete());
  s.select(2);
  s.select_complete();
  run(s, 1);
  // Field 3 was due next, so 4 lies ahead and completion goes on; selecting 2 after field 5 lies
  // behind and ends it.
  s.select(4);  // skipping a field
  EXPECT_EQ(run(s, 2), (std::vector<Completed>{{4, 0, 5}, {5, 0, 6}}));
  s.select(2);  // a refused write sends the user back to correct the record
  EXPECT_FALSE(s.completing());
}

TEST_F(CompletionTest, EndsAfterTheLastField) {
  Screen s(screen_of({hot(), hot()}));
  s.select(2);
  s.select_complete();
  run(s, 1);
  EXPECT_FALSE(s.completing());
}

class PointFieldTest : public AcceptWalkTest {};

TEST_F(PointFieldTest, CompletesOnEveryKeyKeepingTheListSelected) {
  bool empty = false;
  FieldDef list = point();
  list.empty = [&] { return empty; };
  Screen s(screen_of({hot(), hot(), list}));
  alert(key::CtrlEsc);
  press({'a', key::Down, key::Del, key::CtrlEsc, kEsc});
  s.select(3);
  // Each scripted key but Esc completes the list with its own code and keeps 3 selected; Esc backs
  // into hot field 2, which completes and leaves 3 selected again.
  EXPECT_EQ(run(s, 5), (std::vector<Completed>{{3, 'a', 3},
                                               {3, key::Down, 3},
                                               {3, key::Del, 3},
                                               {3, key::CtrlEsc, 3},
                                               {2, kEsc, 3}}));
  empty = true;
  s.select(3);
  // An empty list completes without waiting: no key is queued, and the code is 0 rather than the
  // Esc before it.
  EXPECT_EQ(run(s, 1), (std::vector<Completed>{{3, 0, 3}}));
}

}  // namespace
}  // namespace kel::screen::testing

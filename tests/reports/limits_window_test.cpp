// The report-limits window: what it shows, how it fills blank limits, and how the
// user confirms or leaves it.
#include "reports/limits.h"
#include "reports/limits_window.h"

#include <gtest/gtest.h>

#include "reports/report_fixture.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports::testing {
namespace {

// Window positions on the screen: the window's top left is row 8, column 33.
constexpr int row(int r) { return 8 + r - 1; }
// Both helpers count from 1 as the window does: row(12) is 8 + 12 - 1 = 19 and col(39) is 33 + 39
// - 1 = 71 on the screen.
constexpr int col(int c) { return 33 + c - 1; }

// The tests queue keys, run SWRPTL on them and compare the screen or the stored limits. The last
// test calls within directly, to check how the limits that the window stores are then applied.
class LimitsWindowTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    add_use("ACCT01", "Accounting PC");
    data::LIMIT_CAPTION = center("System/Users", 30);
  }
  // Only queues the characters. Nothing reads them until the window is run.
  void type(std::string_view text) {
    for (char c : text) keys().press(c);
  }
};

TEST_F(LimitsWindowTest, TheWindowShowsTheCaptionAndWhatTheLimitsTypedName) {
  type("acct01");
  press({key::Enter});
  type("nobody");
  press({key::Enter});
  // The keys answer both limits and then run out, so the window stops at the pause with the names
  // already looked up.
  ASSERT_TRUE(run(SWRPTL).waiting);  // on the pause field
  const screen::Grid& g = last_screen();
  EXPECT_EQ(g.text(row(2), col(10), 20), "Limit this report by");
  EXPECT_EQ(g.text(row(3), col(5), 30), center("System/Users", 30));
  EXPECT_EQ(g.text(row(4), col(10), 20), "within the range of:");
  // The 13 characters of label and blanks start at column 4, so the 8-wide limit starts at column
  // 17, the cell whose colour is checked below. The limit stays in lower case as typed.
  EXPECT_EQ(g.text(row(6), col(4), 21), "Low Limit    acct01  ");
  EXPECT_EQ(g.text(row(7), col(5), 30), pad("Accounting PC", 30));  // found whatever its case
  EXPECT_EQ(g.text(row(8), col(4), 21), "High Limit   nobody  ");
  EXPECT_EQ(g.text(row(9), col(5), 30), std::string(30, ' '));  // not on file
  EXPECT_EQ(g.text(row(10), col(8), 25), "Press <Enter> to Continue");
  EXPECT_EQ(g.at(row(10), col(8)).attr, 0x3E);
  EXPECT_EQ(g.at(row(6), col(17)).attr, 0x3F);
  EXPECT_EQ(g.at(row(2), col(10)).attr, 0x38);
  EXPECT_EQ(g.at(row(1), col(1)).attr, 0x3F);                          // the box
  EXPECT_EQ(g.at(row(12), col(2)).attr, 0x07);                         // the shadow
  EXPECT_EQ(g.at(row(2), col(39)).attr, 0x07);
}

TEST_F(LimitsWindowTest, TheUserConfirmsOrLeaves) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool confirmed;
    const char* from;
    const char* to;
    // Beeps expected from this script alone. Most cases expect none and leave it out.
    int beeps = 0;
  };
  using key::Enter;
  // The cases share one fixture: the fifth expects an empty high limit although the fourth left
  // ZZZZZZZZ, so a run must start from blank limits. In the sixth, three Escs go from the pause to
  // the high limit, to the low limit and out, and the filled limits remain.
  const Case kCases[] = {
      {"blank limits become eight A and eight Z", {Enter, Enter, Enter}, true, "AAAAAAAA", "ZZZZZZZZ"},
      {"typed limits are kept", {'B', Enter, 'C', Enter, Enter}, true, "B", "C"},
      {"Ctrl-Enter completes the window from the first limit", {key::CtrlEnter}, true, "AAAAAAAA",
       "ZZZZZZZZ"},
      {"another key at the pause beeps and stays there", {Enter, Enter, 'x', Enter}, true, "AAAAAAAA",
       "ZZZZZZZZ", 1},
      {"Esc on the low limit leaves", {'B', key::Esc}, false, "B", ""},
      {"Esc backs up from the pause and leaves", {Enter, Enter, key::Esc, key::Esc, key::Esc}, false,
       "AAAAAAAA", "ZZZZZZZZ"},
      {"Ctrl-Esc leaves at once", {'B', Enter, key::CtrlEsc}, false, "B", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) keys().press(k);
    // A marker: confirming sets ACTION_CODE to 0, and leaving must not touch it.
    data::ACTION_CODE = 7;
    const int beeps = keys().beeps();
    EXPECT_FALSE(run(SWRPTL).waiting);
    EXPECT_EQ(data::ACTION_CODE, c.confirmed ? 0 : 7);
    // The last key code tells the same thing as ACTION_CODE: Esc or Ctrl-Esc if the user left,
    // another key if the limits were confirmed.
    EXPECT_EQ(c.confirmed, screen::keycode() != key::Esc && screen::keycode() != key::CtrlEsc);
    EXPECT_EQ(data::LIMIT_FROM.trimmed(), c.from);
    EXPECT_EQ(data::LIMIT_TO.trimmed(), c.to);
    EXPECT_EQ(keys().beeps(), beeps + c.beeps);
  }
}

TEST_F(LimitsWindowTest, ALimitLeftBlankDoesNotBoundTheRange) {
  struct Case {
    const char* from;
    const char* to;
    const char* id;
    bool within;
  };
  // AAAAAAAA as low limit and ZZZZZZZZ as high limit stand for "no bound", each on its own side:
  // with M as high limit, 1STFLOOR is still within but NORTH is not. Both ends belong to the
  // range, as ACCT01 and lab show, and a range whose ends are reversed holds nothing.
  const Case kCases[] = {
      {"AAAAAAAA", "ZZZZZZZZ", "1STFLOOR", true},  // a digit sorts before A
      {"AAAAAAAA", "ZZZZZZZZ", "~TILDE", true},    // and ~ after Z
      {"AAAAAAAA", "M", "1STFLOOR", true},
      {"AAAAAAAA", "M", "NORTH", false},
      {"B", "ZZZZZZZZ", "ACCT01", false},
      {"acct01", "LAB", "ACCT01", true},  // ids compare as key values, ignoring case
      {"acct01", "LAB", "lab", true},
      {"acct01", "LAB", "LAB2", false},
      {"Z", "A", "M", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.id);
    EXPECT_EQ(within(Limits{Str<8>(c.from), Str<8>(c.to)}, Str<8>(c.id).view()), c.within);
  }
}

}  // namespace
}  // namespace kel::reports::testing

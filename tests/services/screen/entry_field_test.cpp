/*
 * Checks how text, numbers and dates are shown in a field, edited key by key and stored in the
 * variable behind it. Most tests queue keys on a scripted terminal, run one ACCEPT over them and
 * compare the variable, the screen grid and the beeps. A field that refuses to be left uses up the
 * script, which throws, and the fixture's accept turns that into false. UPDATE, DISPLAY, ERASE and
 * completion are then tried on the same screens, since they move values between grid and variable
 * without typing.
 */
#include <optional>
#include <string>
#include <vector>

#include "services/calendar.h"
#include "screen_fixture.h"
#include "services/screen/field_value.h"

namespace kel::screen::testing {
namespace {

TEST(NumberPictureTest, FormatsWholeNumbers) {
  struct Case {
    int64_t value;
    Picture picture;
    std::string shown;
  };
  // Values are whole units: the decimals of a picture are added as zeros, so 1234 at width 8 with
  // 2 decimals gives "1,234.00". Sign, commas and point count towards the width. A zero shows as
  // blanks unless the fourth argument is false, as in "  0".
  const Case kCases[] = {
      {1234, Picture::number(8, 2, true), "1,234.00"},
      {5, Picture::number(8, 2, true), "    5.00"},
      {0, Picture::number(8, 2, true), "        "},
      {0, Picture::number(3, 0, false, false), "  0"},
      {999, Picture::number(3), "999"},
      {1234567, Picture::number(12, 2, true), "1,234,567.00"},
      {-1234567, Picture::number(12, 0, true), "  -1,234,567"},
      {-7, Picture::number(4), "  -7"},
  };
  for (const Case& c : kCases) EXPECT_EQ(format_number(c.value, c.picture), c.shown) << c.value;
}

class EntryFieldTest : public ScreenTest {
 protected:
  // Runs one ACCEPT; false when the field was not left (the script ran out).
  static bool accept(Screen& s) {
    try {
      s.accept();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  void type(const std::vector<int>& codes) {
    for (int k : codes) keys().press(k);
  }
};

struct EditCase {
  const char* name;
  std::string start;
  bool upper;
  std::vector<int> keys;
  std::string stored;
  int beeps;
};

// The variable holds 5 characters, so "abc" starts with the cursor on the fourth place. With
// "abcd", End, 'e' and 'f', the 'e' fills the fifth place and the 'f' finds none, which beeps. For
// "abcde", Ins, End and Left put the cursor on the 'e', and 'X' replaces it, as overwriting needs
// no room. Each case starts out inserting, also after one that ended overwriting.
const EditCase kEditCases[] = {
    {"typing inserts at the cursor, which starts after the text", "abc", false, {'X'}, "abcX ", 0},
    {"End goes past the last character", "abc", false, {key::End, 'd'}, "abcd ", 0},
    {"Ins turns to overwriting", "abc", false, {key::Home, key::Ins, 'X', 'Y'}, "XYc  ", 0},
    {"Ins twice inserts again", "abc", false, {key::Home, key::Ins, key::Ins, 'X'}, "Xabc ", 0},
    {"Home goes back to the start", "abc", false, {key::End, key::Home, 'Z'}, "Zabc ", 0},
    {"Backspace removes the character before the cursor", "abc", false, {key::Backspace}, "ab   ", 0},
    {"Backspace at the start beeps", "abc", false, {key::Home, key::Backspace}, "abc  ", 1},
    {"Del removes the character under the cursor", "abc", false, {key::Home, key::Right, key::Del}, "ac   ", 0},
    {"Left and Right move over the text", "abc", false, {key::Home, key::Right, key::Right, key::Left, 'X'}, "aXbc ", 0},
    {"a full field refuses another character", "abcde", false, {'X'}, "abcde", 1},
    {"overwriting the last character of a full field", "abcde", false, {key::Ins, key::End, key::Left, 'X'}, "abcdX", 0},
    {"past the end nothing more goes in", "abcd", false, {key::End, 'e', 'f'}, "abcde", 1},
    {"an upper-case field turns letters to capitals", "", true, {'a', 'b', '1', 'Z'}, "AB1Z ", 0},
    {"other keys do nothing", "abc", false, {key::PgUp, key::f(3), key::CtrlEnter}, "abc  ", 0},
};

TEST_F(EntryFieldTest, EditingKeys) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    SnapshotTerminal& terminal = fresh_terminal();
    for (int k : c.keys) terminal.press(k);
    terminal.press(key::Enter);
    Str<5> text(c.start);
    FieldDef f = entry(var(text));
    f.upper = c.upper;
    Screen s(screen_of({f}));
    ASSERT_TRUE(accept(s));
    EXPECT_EQ(text.str(), c.stored);
    EXPECT_EQ(terminal.beeps(), c.beeps);
  }
}

struct PictureCase {
  const char* name;
  Picture picture;
  std::vector<int> keys;  // typed into the blank field, then Enter
  std::optional<int64_t> stored;  // nullopt: refused, the field is not left
  std::string shown;
  // Takes the place of stored in the comparison; the 0 in such a row then says only that the value
  // is accepted.
  std::optional<CivilDate> date = {};  // the stored value is this date's day number
};

std::vector<int> typed(std::string_view text) { return {text.begin(), text.end()}; }

// The variable holds whole units: "12.50" is rounded to 13 and shown as "13.00". Refused rows have
// an empty shown, because the test moves on before the screen is compared.
const PictureCase kPictureCases[] = {
    {"number with comma and decimals", Picture::number(8, 2, true), typed("1234"), 1234, "1,234.00"},
    {"a typed fraction is rounded", Picture::number(8, 2, true), typed("12.50"), 13, "   13.00"},
    {"commas may be typed", Picture::number(8, 2, true), typed("1,500"), 1500, "1,500.00"},
    {"blank when zero", Picture::number(3), typed("0"), 0, "   "},
    {"a blank number is zero", Picture::number(3), {}, 0, "   "},
    {"letters in a number are refused", Picture::number(3), typed("1x"), std::nullopt, ""},
    {"a date", Picture::date(), typed("12/31/93"), 0, "12/31/93", CivilDate{1993, 12, 31}},
    {"a short date", Picture::date(), typed("1/5/93"), 0, "01/05/93", CivilDate{1993, 1, 5}},
    {"a blank date is no date", Picture::date(), {}, 0, "        "},
    {"an impossible date is refused", Picture::date(), typed("13/45/93"), std::nullopt, ""},
    {"February 30 is refused", Picture::date(), typed("02/30/93"), std::nullopt, ""},
};

TEST_F(EntryFieldTest, PicturesCheckAndFormatWhatIsTyped) {
  for (const PictureCase& c : kPictureCases) {
    SCOPED_TRACE(c.name);
    SnapshotTerminal& terminal = fresh_terminal();
    for (int k : c.keys) terminal.press(k);
    terminal.press(key::Enter);
    Long value;
    // The null text variable is only a placeholder, replaced by the number before the screen is
    // built.
    FieldDef f = entry(TextVar{nullptr, 0});
    f.var = var(value);
    f.picture = c.picture;
    Screen s(screen_of({f}));
    const bool left = accept(s);
    EXPECT_EQ(left, c.stored.has_value());
    if (!c.stored) {
      EXPECT_EQ(terminal.beeps(), 1);
      EXPECT_EQ(value.get(), 0);
      continue;
    }
    EXPECT_EQ(value.get(), c.date ? *day_number(*c.date) : *c.stored);
    EXPECT_EQ(grid().text(s.row(1), s.col(1), c.picture.width), c.shown);
  }
}

TEST_F(EntryFieldTest, ANumberIsEditedFromItsShownText) {
  Long cost;
  cost = 1234;
  FieldDef f = entry(TextVar{nullptr, 0});
  f.var = var(cost);
  f.picture = Picture::number(8, 2, true);
  Screen s(screen_of({f}));
  EXPECT_EQ(grid().text(s.row(1), s.col(1), 8), "1,234.00");
  type({key::End, key::Backspace, key::Backspace, '9', key::Enter});  // "1,234.9"
  ASSERT_TRUE(accept(s));
  // The shown text fills all 8 places, so two characters go before the 9 fits; 1,234.9 is then
  // rounded up to a whole number.
  EXPECT_EQ(cost.get(), 1235);
}

TEST_F(EntryFieldTest, ARequiredFieldIsNotLeftForwardsWhileBlank) {
  Str<5> text;
  FieldDef f = entry(var(text), 2);
  f.required = true;
  Screen s(screen_of({hot(), f}));
  s.select(2);
  type({key::Enter, key::Tab});
  EXPECT_FALSE(accept(s));
  // Enter and Tab are each refused with a beep, and the field is still being edited when the keys
  // run out.
  EXPECT_EQ(keys().beeps(), 2);
  type({key::Esc});  // backing up is allowed
  ASSERT_TRUE(accept(s));
  EXPECT_EQ(s.field(), 1);
}

TEST_F(EntryFieldTest, BackingOutOfAValueThatDoesNotFitKeepsTheVariable) {
  Long day;
  day = *day_number({1993, 5, 1});
  FieldDef f = entry(TextVar{nullptr, 0}, 2);
  f.var = var(day);
  f.picture = Picture::date();
  Screen s(screen_of({hot(), f}));
  s.select(2);
  type({key::Del, key::Del, '1', '3', key::Esc});  // "13/01/93"
  ASSERT_TRUE(accept(s));
  EXPECT_EQ(day.get(), *day_number({1993, 5, 1}));
  EXPECT_EQ(grid().text(s.row(2), s.col(2), 8), "05/01/93");
}

TEST_F(EntryFieldTest, UpdateAfterAnAlertedKeyStoresWhatTheScreenShows) {
  Str<5> first("old"), second;
  Screen s(screen_of({entry(var(first), 2), entry(var(second), 3)}));
  alert(key::CtrlEnter);
  type({key::Home, key::Ins, 'n', 'e', 'w', ' ', key::CtrlEnter});
  ASSERT_TRUE(accept(s));
  EXPECT_EQ(s.field(), 1);
  EXPECT_EQ(s.selected(), 1);
  EXPECT_EQ(keycode(), key::CtrlEnter);
  // An alerted key ends the ACCEPT with the field still selected and its text only on the screen;
  // update() is what stores it.
  EXPECT_EQ(first.str(), "old  ");
  s.update();
  EXPECT_EQ(first.str(), "new  ");
  EXPECT_EQ(second.str(), "     ");
}

TEST_F(EntryFieldTest, CompletionStopsAtAValueThatDoesNotFit) {
  Long day;
  FieldDef f = entry(TextVar{nullptr, 0});
  f.var = var(day);
  f.picture = Picture::date();
  Screen s(screen_of({f, hot()}));
  alert(key::CtrlEnter);
  type({'1', '3', '/', '4', '5', '/', '9', '3', key::CtrlEnter});
  ASSERT_TRUE(accept(s));
  s.select(1);
  s.select_complete();
  // The first ACCEPT ended on the alerted key without storing "13/45/93". Completion now checks
  // that text as if the field were being left, finds no such date, and turns to editing, where no
  // key is queued.
  EXPECT_FALSE(accept(s));  // back to the user, with a beep
  EXPECT_EQ(keys().beeps(), 1);
  EXPECT_FALSE(s.completing());
}

TEST_F(EntryFieldTest, EditedInItsEditColourWithTheCursorAtTheEditPlace) {
  Str<5> text("ab");
  FieldDef f = entry(var(text), 2, 3);
  f.attr = 0x1F;
  Screen s(screen_of({f}));
  hide_cursor();
  type({key::End, key::Enter});
  ASSERT_TRUE(accept(s));
  const int row = s.row(1), col = s.col(1);
  // last_screen() is the picture shown during editing and grid() the one after the field was left,
  // so both states can be compared.
  const Grid& editing = last_screen();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(editing.at(row, col + i).attr, 0x70);
  EXPECT_TRUE(editing.cursor.visible);
  EXPECT_EQ(editing.cursor.row, row);
  EXPECT_EQ(editing.cursor.col, col + 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grid().at(row, col + i).attr, 0x1F);
  EXPECT_FALSE(grid().cursor.visible);  // as the program had it
}

TEST_F(EntryFieldTest, ALongVariableScrollsThroughANarrowField) {
  Str<12> name;
  FieldDef f = entry(var(name));
  f.picture = Picture::string(4);
  Screen s(screen_of({f}));
  type(typed("abcdefg"));
  type({key::Enter});
  ASSERT_TRUE(accept(s));
  // With seven characters typed the cursor is at the eighth place, and the window of 4 shows
  // places 5 to 8: "efg" and the blank under the cursor. Once left, the field shows its start
  // again.
  EXPECT_EQ(last_screen().text(s.row(1), s.col(1), 4), "efg ");  // the cursor just after the g
  EXPECT_EQ(name.trimmed(), "abcdefg");
  EXPECT_EQ(grid().text(s.row(1), s.col(1), 5), "abcd ");
}

TEST_F(EntryFieldTest, EraseBlanksTheFieldAndItsVariable) {
  Str<5> text("abc");
  Long cost;
  cost = 42;
  FieldDef number = entry(TextVar{nullptr, 0}, 3);
  number.var = var(cost);
  number.picture = Picture::number(6, 0, false, false);
  Screen s(screen_of({entry(var(text)), number}));
  EXPECT_EQ(grid().text(s.row(2), s.col(2), 6), "    42");
  // This picture shows a zero as a digit, so the blanks afterwards come from erase() itself, not
  // from displaying the 0 now in the variable.
  s.erase();
  EXPECT_EQ(text.str(), "     ");
  EXPECT_EQ(cost.get(), 0);
  EXPECT_EQ(grid().text(s.row(1), s.col(1), 5), "     ");
  EXPECT_EQ(grid().text(s.row(2), s.col(2), 6), "      ");
  text = "xyz";
  s.display(1);
  EXPECT_EQ(grid().text(s.row(1), s.col(1), 5), "xyz  ");
}

}  // namespace
}  // namespace kel::screen::testing

namespace kel::screen::testing {
namespace {

// The screen round trip (DISPLAY, the user passing through, UPDATE) leaves a value
// the user did not edit as it was, whatever the picture makes of its text.
TEST_F(EntryFieldTest, AnUntouchedValueSurvivesTheRoundTrip) {
  struct Case {
    const char* name;
    Picture picture;
    int64_t value;
    std::vector<int> keys;  // in the field, before Enter
    int64_t after;
  };
  // The window for two-digit years moves with the current day, so the day is fixed and the
  // expected centuries hold whenever the test runs.
  fix_clock(Clock{*day_number({2026, 12, 24}), 12, 0, 0});
  const int64_t y1850 = *day_number({1850, 1, 5}), y1930 = *day_number({1930, 1, 5});
  // 1850 appears as "01/05/50", a text that has lost its century. Home, Del, '0' removes and
  // retypes the first digit; the text is the same again, so the old value stays. Backspace and '6'
  // make "01/05/56", a new text read as 1956. The amount would need 13 places, "12,345,678.00",
  // and the picture has 8.
  const Case kCases[] = {
      {"a date outside the two-digit window, passed through", Picture::date(), y1850, {}, y1850},
      {"the same, its text typed again", Picture::date(), y1850, {key::Home, key::Del, '0'}, y1850},
      {"a year typed in full keeps its century", Picture::date(), 0, {'1', '/', '5', '/', '1', '9', '3', '0'}, y1930},
      {"an edited date is read in the window", Picture::date(), y1850, {key::Backspace, '6'}, *day_number({1956, 1, 5})},
      {"an amount wider than its picture", Picture::number(8, 2, true), 12345678, {}, 12345678},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fresh_terminal();
    int64_t value = c.value;
    FieldDef f = entry(TextVar{nullptr, 0});
    f.var = NumberVar{[&] { return value; }, [&](int64_t v) { value = v; }};
    f.picture = c.picture;
    Screen s(screen_of({f, hot()}));
    type(c.keys);
    type({key::Enter});
    ASSERT_TRUE(accept(s));
    EXPECT_EQ(value, c.after) << "left with Enter";
    s.update();
    EXPECT_EQ(value, c.after) << "after UPDATE";
    // DISPLAY makes the text afresh from the variable, and the UPDATE after it must take that text
    // as unedited too.
    s.display();
    s.update();
    EXPECT_EQ(value, c.after) << "after DISPLAY and UPDATE";
  }
  fix_clock(std::nullopt);
}

}  // namespace
}  // namespace kel::screen::testing

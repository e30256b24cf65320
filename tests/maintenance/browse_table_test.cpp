// The browse tables through the headless terminal, checked against a model of the
// file: every page shows consecutive keys, none twice and none skipped, with the bar
// and the description where the model puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "maintenance/browse_tables.h"
#include "maintenance/maintenance_fixture.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using testing::keys_of;
using data::ACTION_CODE;
using namespace std::string_view_literals;

// SWPUBT on the screen (window at row 6, column 17).
constexpr int kFirstListRow = 7, kPageSize = 13;
// The bar is read from the one cell just left of the key, by its attribute alone, so the key's own
// text doesn't matter to bar_row().
constexpr int kBarCol = 65, kKeyCol = 66;
constexpr int kDescriptionRow = 6, kDescriptionCol = 17;
constexpr int kSearchRow = 22, kSearchCol = 70;
constexpr screen::Attr kBar = 0x07;

// Rows whose key reads empty are left out, so a file of 5 records gives 5 keys that compare
// directly with the list expected, without padding to 13.
std::vector<std::string> visible_keys(const screen::Grid& g) {
  std::vector<std::string> keys;
  for (int row = 0; row < kPageSize; ++row) {
    std::string key = testing::text_at(g, kFirstListRow + row, kKeyCol, 8);
    if (!key.empty()) keys.push_back(key);
  }
  return keys;
}

// The row counts from 1 within the list, not from the top of the screen; 0 means no row has the
// bar. The scan goes on after a hit so that a second bar fails the test.
int bar_row(const screen::Grid& g) {
  int found = 0;
  for (int row = 1; row <= kPageSize; ++row) {
    if (g.at(kFirstListRow + row - 1, kBarCol).attr == kBar) {
      EXPECT_EQ(found, 0) << "one bar only";
      found = row;
    }
  }
  return found;
}

// The zeros in front make text order the same as number order up to P999, so the key at index i of
// a filled list is number i + 1.
std::string nickname(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "P%03d", i);
  return text;
}
std::string name_of(const std::string& nick) { return "Name of " + nick; }

// Where the page and the bar must be: the index of the top row in the sorted keys
// and the bar row.
struct Model {
  int records;
  // top counts from 0 and bar from 1, so the highlighted key is at index top + bar - 1: top 49
  // with bar 1 is P050.
  int top = 0, bar = 1;

  int rows() const { return std::min(kPageSize, records); }
  // The last page is kept full: 200 records give 187, which shows P188 to P200. A file shorter
  // than a page gives 0 and so can't scroll.
  int last_top() const { return std::max(records - kPageSize, 0); }
  void press(int key) {
    switch (key) {
      // Paging moves the page and leaves the bar on its row, also where the page is cut short at
      // either end of the file.
      case key::PgDn: top = std::min(top + kPageSize, last_top()); break;
      case key::PgUp: top = std::max(top - kPageSize, 0); break;
      case key::Down:
      case key::Right:
      case key::Tab:
        // The second condition is for short files: there top stays 0, so bar is also the record's
        // number. With 5 records, Down on row 5 comes here and last_top() of 0 keeps everything
        // where it is. In a long file the bar stays on row 13 and the page moves by one.
        if (bar == kPageSize || bar + 1 > records) {
          top = std::min(top + 1, last_top());
        } else {
          ++bar;
        }
        break;
      case key::Up:
      case key::Left:
      case key::ShiftTab:
        if (bar == 1) {
          top = std::max(top - 1, 0);
        } else {
          --bar;
        }
        break;
      // End and Home move only the bar, within the page shown; the Ctrl keys below move the page
      // as well. rows() rather than kPageSize keeps the bar off the empty rows of a short file.
      case key::End: bar = rows(); break;
      case key::Home: bar = 1; break;
      case key::CtrlPgDn: top = last_top(); bar = rows(); break;
      case key::CtrlPgUp: top = 0; bar = 1; break;
      default: break;
    }
  }
};

class BrowseTableTest : public testing::MaintenanceTest {
 protected:
  std::vector<std::string> fill_publishers(int n) {
    std::vector<std::string> keys;
    for (int i = 1; i <= n; ++i) {
      keys.push_back(nickname(i));
      add_publisher(keys.back(), name_of(keys.back()));
    }
    return keys;
  }
  // Opens with no current record and an empty buffer, so the table starts at the first key. Keys
  // must be queued before this call, as the table takes them while run() is at work. returned_
  // stays false when the keys run out with the table still open.
  void open_table(int16_t action = 4) {
    data::pub_file().get_by_number(0);
    data::pub_file().clear();
    ACTION_CODE = action;
    returned_ = run(SWPUBT);
  }
  // keys must be the whole file in sorted order, and top + bar - 1 must be a valid index in it.
  // The description is checked too, which shows that the highlighted record itself was read and
  // not just its key.
  void expect_page(const screen::Grid& g, const std::vector<std::string>& keys, int top, int bar) {
    const int rows = std::min(kPageSize, int(keys.size()) - top);
    EXPECT_EQ(visible_keys(g), std::vector<std::string>(keys.begin() + top, keys.begin() + top + rows));
    EXPECT_EQ(bar_row(g), bar);
    EXPECT_EQ(testing::text_at(g, kDescriptionRow, kDescriptionCol, 30), name_of(keys[size_t(top + bar - 1)]));
  }
  bool returned_ = false;
};

TEST_F(BrowseTableTest, EveryMoveShowsConsecutiveRecordsWithTheBarWhereTheModelHasIt) {
  using namespace key;
  struct Case {
    const char* name;
    int records;
    std::vector<int> keys;
  };
  // The short file gets more Downs than it has rows, to hold the bar at its end. In the long one
  // the first twelve Downs after the PgDns bring the bar to row 13 and the rest scroll the page;
  // later keys push against both ends of the file.
  const Case kCases[] = {
      {"fewer records than rows", 5, {Down, Down, Down, Down, Down, Down, Up, End, Home, Up, PgDn, PgUp, CtrlPgDn,
                                      Tab, ShiftTab, CtrlPgUp}},
      {"200 records", 200,
       {PgDn, PgDn, PgDn, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down,
        PgUp, PgUp, Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, Up, CtrlPgDn, Down, Down, PgDn, PgUp, Home,
        Up, Up, End, CtrlPgUp, Up, PgUp, PgDn, End, Down, Down}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    const std::vector<std::string> nicks = fill_publishers(c.records);
    for (int k : c.keys) keys().press(k);
    open_table();
    ASSERT_FALSE(returned_);
    // There is a screen for the opening and one after each key, so screen i shows the effect of
    // key i - 1. A missing screen would shift every comparison below, hence the ASSERT.
    ASSERT_EQ(screens_seen().size(), c.keys.size() + 1);
    Model model{c.records};
    for (size_t i = 0; i < screens_seen().size(); ++i) {
      SCOPED_TRACE("after key " + std::to_string(i));
      if (i > 0) model.press(c.keys[i - 1]);
      expect_page(screens_seen()[i], nicks, model.top, model.bar);
      if (i > 0) {
        // The counts are running totals, taken at each wait for a key; the difference between
        // neighbours is the cost of a single move.
        const BrowseReads before = keys().reads[i - 1], after = keys().reads[i];
        EXPECT_LE(after.by_key - before.by_key, kPageSize) << "a move reads at most a page";
        EXPECT_LE(after.by_pointer - before.by_pointer, 1) << "and the highlighted record";
      }
    }
  }
}

TEST_F(BrowseTableTest, OpensAtTheCurrentRecordOrTheFirstKeyNotBelowTheBuffer) {
  struct Case {
    const char* name;
    std::string key;
    bool read_it;  // the caller has read the record: it is current
    int top, bar;
  };
  // The record found starts the page unless fewer than 13 are left from it on. P195 has index 194,
  // but the last page starts at 187, so the bar goes to row 194 - 187 + 1 = 8. P050A sorts between
  // P050 and P051, which gives index 50.
  const Case kCases[] = {
      {"the current record", "P050", true, 49, 1},
      {"a current record among the last", "P195", true, 187, 8},
      {"no current record: the next key", "P050A", false, 50, 1},
      {"no current record, typed in lower case", "p0", false, 0, 1},
      {"past the last key (the last record deleted): the bar on the last row", "Q", false, 187, 13},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    const std::vector<std::string> nicks = fill_publishers(200);
    data::PUB.NICKNAME = c.key;
    // This drops the current record while the key just set stays in the buffer; both the get()
    // below and a table opened without a current record start from that key.
    data::pub_file().get_by_number(0);
    if (c.read_it) data::pub_file().get(data::PUB_KEY::BY_NICKNAME);
    ACTION_CODE = 4;
    EXPECT_FALSE(run(SWPUBT));
    expect_page(last_screen(), nicks, c.top, c.bar);
  }
}

TEST_F(BrowseTableTest, TypingFindsTheFirstKeyThatStartsWithTheText) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<int> then;
    int top, bar;
    std::string search_shown;
  };
  // P1 finds P100, at index 99. P0500000Z loses its ninth character, and as P050 sorts before
  // P0500000, the first key not below the text is P051, at index 50. Down after P15 moves the bar
  // to row 2 of the page that starts at P150.
  const Case kCases[] = {
      {"a prefix", "P1", {}, 99, 1, "P1"},
      {"more of it, in lower case", "p15", {}, 149, 1, "p15"},
      {"Backspace searches again", "P15", {key::Backspace}, 99, 1, "P1"},
      {"a value beyond the last key", "Q", {}, 187, 13, "Q"},
      {"the text is capped at the key width", "P0500000Z", {}, 50, 1, "P0500000"},
      {"Backspace on an empty search does nothing", "", {key::Backspace}, 0, 1, ""},
      {"another key empties the search", "P15", {key::Down}, 149, 2, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    const std::vector<std::string> nicks = fill_publishers(200);
    type(c.typed);
    for (int k : c.then) keys().press(k);
    open_table();
    expect_page(last_screen(), nicks, c.top, c.bar);
    EXPECT_EQ(testing::text_at(last_screen(), kSearchRow, kSearchCol, 8), c.search_shown);
    EXPECT_TRUE(last_screen().cursor.visible);
    EXPECT_EQ(last_screen().cursor.col, kSearchCol + int(c.search_shown.size()));
  }
}

// Keys that arrive together (fast typing, a paste, Enter typed ahead) are all
// waiting before the table takes the first: the file is searched once, on the text
// shown, before the next key that is no search key is acted on.
TEST_F(BrowseTableTest, TypeAheadIsCollectedBeforeTheFileIsSearched) {
  using namespace key;
  struct Case {
    const char* name;
    std::vector<int> keys;  // all waiting at once
    std::string picked;
  };
  // In the third case the Backspace leaves P1 and the 9 makes it P19, so Enter picks P190. In the
  // last one Down must act on the result of the search, P150, and not on the page shown at the
  // start.
  const Case kCases[] = {
      {"the text, then Enter", keys_of({"P150"sv, Enter}), "P150"},
      {"a character beyond the key's width is dropped", keys_of({"P0500000Z"sv, Enter}), "P051"},
      {"Backspace among them", keys_of({"P15"sv, Backspace, "9"sv, Enter}), "P190"},
      {"a move after the text moves from what was found", keys_of({"P15"sv, Down, Enter}), "P151"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    fill_publishers(200);
    for (int k : c.keys) keys().typeahead(k);
    open_table();
    ASSERT_TRUE(returned_);
    EXPECT_EQ(ACTION_CODE, 0) << "picked";
    EXPECT_EQ(data::PUB.NICKNAME.trimmed(), c.picked);
    // The limit is 26 reads. A search for each of the four characters of P150, at a page each,
    // would take 52.
    const int64_t typing = keys().reads.back().by_key - keys().reads.front().by_key;
    EXPECT_LT(typing, 2 * kPageSize) << "one search (a page and its edges), not one per character";
  }
}

TEST_F(BrowseTableTest, AddChangeAndDeleteRefillThePage) {
  using namespace key;
  struct Case {
    const char* name;
    int records;
    std::vector<int> keys;
    std::vector<std::string> added, removed;
    int top, bar;
    std::string description;  // of the record under the bar
    int wait = 0;             // another user deletes this publisher at this wait for a key
    const char* deleted_meanwhile = nullptr;
  };
  // P0505 sorts after P050 and so lands at index 50. P1995 lands at index 199 of 201 records,
  // where the last page starts at 188, so its bar row is 12. After a deletion the next record
  // moves up under the bar, unless there is none.
  const Case kCases[] = {
      {"an added record starts the page", 200, keys_of({Ins, "New one"sv, Enter, "P0505"sv, CtrlEnter}), {"P0505"}, {},
       50, 1, "New one"},
      {"an added record among the last shows on the last page", 200,
       keys_of({Ins, "Late one"sv, Enter, "p1995"sv, CtrlEnter}), {"P1995"}, {}, 188, 12, "Late one"},
      {"a changed record starts the page", 200, keys_of({Down, CtrlEnter, "X"sv, CtrlEnter}), {}, {}, 1, 1,
       "Name of P002X"},
      {"a deletion keeps the bar row", 200, keys_of({Down, Down, Del, 'Y', Enter}), {}, {"P003"}, 0, 3,
       "Name of P004"},
      {"deleting the last of a few moves the bar up", 3, keys_of({End, Del, 'Y', Enter}), {}, {"P003"}, 0, 2,
       "Name of P002"},
      {"a declined deletion changes nothing", 3, keys_of({Down, Del, Enter}), {}, {}, 0, 2, "Name of P002"},
      {"a form left with Esc changes nothing", 200, keys_of({Down, alt('c'), Esc, Ins, Esc}), {}, {}, 0, 2,
       "Name of P002"},
      // The form is refused and closes once its reason has been seen (a key).
      {"a change of a record another user deleted", 200, keys_of({Down, CtrlEnter, "X"sv, CtrlEnter, 'x'}), {},
       {"P002"}, 0, 2, "Name of P003", 3, "P002"},  // as after a deletion
      {"a deletion of a record another user deleted", 200, keys_of({Down, Down, Del, 'Y', Enter, 'x'}), {}, {"P003"},
       0, 3, "Name of P004", 4, "P003"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    std::vector<std::string> nicks = fill_publishers(c.records);
    if (c.deleted_meanwhile) {
      // The deletion happens while the form or the question is open, after the table has shown the
      // record and before the user's answer is carried out. It goes through a second file object
      // with its own buffer, so the table's buffer and position are untouched. The ASSERT inside
      // leaves only this lambda, not the test.
      keys().actions[c.wait] = [&c] {
        data::PubRecord theirs{};
        records::IndexedFile other(data::pub_layout(), &theirs);
        other.open();
        theirs.NICKNAME = c.deleted_meanwhile;
        other.get(data::PUB_KEY::BY_NICKNAME);
        other.erase();
        ASSERT_EQ(records::errorcode(), 0) << records::error();
      };
    }
    for (int k : c.keys) keys().press(k);
    open_table();
    ASSERT_FALSE(returned_);
    for (const std::string& added : c.added) nicks.push_back(added);
    for (const std::string& removed : c.removed) std::erase(nicks, removed);
    // Added keys were appended at the end, so the list must be sorted again before c.top can index
    // it.
    std::sort(nicks.begin(), nicks.end());
    EXPECT_EQ(data::pub_file().records(), int64_t(nicks.size()));
    // The page is cut at the end of the list, since the cases with 3 records have fewer than 13
    // rows to compare.
    const size_t end = std::min(size_t(c.top + kPageSize), nicks.size());
    EXPECT_EQ(visible_keys(last_screen()), std::vector<std::string>(nicks.begin() + c.top, nicks.begin() + end));
    EXPECT_EQ(bar_row(last_screen()), c.bar);
    EXPECT_EQ(testing::text_at(last_screen(), kDescriptionRow, kDescriptionCol, 30), c.description);
  }
}

TEST_F(BrowseTableTest, LeavingReturnsThePickOrTheActionCodeItWasGiven) {
  using namespace key;
  struct Case {
    const char* name;
    int16_t action;
    std::vector<int> keys;
    int16_t action_after;
  };
  // Action 4 asks for a pick: Enter turns it into 0, and leaving any other way keeps the 4. In the
  // last case the 0 is simply what was passed in; there Enter opens the form, Esc closes it and
  // Alt-Q leaves the table.
  const Case kCases[] = {
      {"Enter picks", 4, {Down, Down, Enter}, 0},
      {"Alt-Q leaves like Esc", 4, {Down, Down, alt('q')}, 4},
      {"Esc", 4, {Down, Down, Esc}, 4},
      {"Ctrl-Esc", 4, {Down, Down, CtrlEsc}, 4},
      {"not picking, Enter opens the form", 0, {Down, Down, Enter, Esc, alt('q')}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    fill_publishers(20);
    for (int k : c.keys) keys().press(k);
    open_table(c.action);
    EXPECT_TRUE(returned_);
    EXPECT_EQ(ACTION_CODE, c.action_after);
    // Every case starts on P001 and presses Down twice, so P003 is expected whether the user
    // picked it or just left.
    EXPECT_EQ(data::PUB.NICKNAME.trimmed(), "P003") << "the buffer holds the record last highlighted";
    EXPECT_NE(data::pub_file().pointer(), 0);
  }
}

TEST_F(BrowseTableTest, AnEmptyFileOpensTheAddFormAtOnce) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool returned;
    std::vector<std::string> shown;
  };
  const Case kCases[] = {
      {"Esc in the form closes the table", {key::Esc}, true, {}},
      {"a record added is listed", keys_of({"Only one"sv, key::Enter, "P1"sv, key::CtrlEnter}), false, {"P1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    for (int k : c.keys) keys().press(k);
    open_table();
    EXPECT_EQ(returned_, c.returned);
    EXPECT_EQ(ACTION_CODE, 4);
    // The list is compared only while the table is still open; after Esc it has closed and there
    // is no page to read.
    if (!c.returned) {
      EXPECT_EQ(visible_keys(last_screen()), c.shown);
    }
  }
}

TEST_F(BrowseTableTest, TheCategorySearchHoldsTwoCharacters) {
  for (const char* code : {"AB", "AC", "AD", "BA"}) add_category(code, std::string("Category ") + code);
  // The x is a third character and is dropped, and the lower-case ac still finds AC.
  type("acx");
  data::cat_file().get_by_number(0);
  ACTION_CODE = 4;
  EXPECT_FALSE(run(SWCATT));
  // This table has its own columns, while its list, description and search rows are those of the
  // publisher table.
  constexpr int kCatSearchCol = 76, kCatBarCol = 71, kCatKeyCol = 72;
  EXPECT_EQ(testing::text_at(last_screen(), kSearchRow, kCatSearchCol, 2), "ac");
  // A small file shows whole: AC is on row 2, under the bar.
  EXPECT_EQ(testing::text_at(last_screen(), kFirstListRow + 1, kCatKeyCol, 2), "AC");
  EXPECT_EQ(last_screen().at(kFirstListRow + 1, kCatBarCol).attr, kBar);
  EXPECT_EQ(testing::text_at(last_screen(), kDescriptionRow, kDescriptionCol, 30), "Category AC");
}

}  // namespace
}  // namespace kel::maintenance

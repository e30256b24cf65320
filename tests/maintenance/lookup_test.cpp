// The lookup calling protocol over the lookup tables: a code on file is taken as it
// is; one that is not opens the lookup at the nearest following key, where the user
// picks, adds through the file's form, or gives up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/code_field.h"
#include "maintenance/lookup_tables.h"
#include "maintenance/maintenance_fixture.h"
#include "services/screen/field_builders.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::REG;
using testing::keys_of;
using namespace std::string_view_literals;

const CodeLookup kCategory{data::cat_file, data::CAT_KEY::BY_CATEGORY, screen::var(REG.CATEGORY),
                           screen::var(data::CAT.CATEGORY), SWCATS};
const CodeLookup kPublisher{data::pub_file, data::PUB_KEY::BY_NICKNAME, screen::var(REG.AUTHOR),
                            screen::var(data::PUB.NICKNAME), SWPUBS};

// The code under the bar of SWCATS's list (screen rows 9 to 19).
std::string under_the_bar(const screen::Grid& g) {
  for (int row = 9; row <= 19; ++row)
    if (g.at(row, 9).attr == 0x07) return testing::text_at(g, row, 10, 2);
  return "";
}

class LookupTest : public testing::MaintenanceTest {
 protected:
  // The code field as a form has it: field 2 of a small screen.
  bool look_up_code(const CodeLookup& lookup) {
    screen::Screen form(screen::ScreenDef{4, 3, 19, 76, 0x17, false, {},
                                          {screen::hot_field(1, 1), screen::entry_field(6, 15, lookup.code),
                                           screen::hot_field(1, 1)}});
    form.select(3);  // where the form would go on
    ACTION_CODE = 2;
    data::SETMEMMSG();
    bool found = false;
    returned_ = run([&] { found = look_up(form, 2, lookup); });
    selected_ = form.selected();
    return found;
  }
  bool returned_ = false;
  int selected_ = 0;
};

TEST_F(LookupTest, ACodeNotOnFileIsPickedOrKeptFromTheLookup) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<int> keys;
    bool found;
    std::string code_after;
    std::string bar_on;  // the key under the bar when the lookup first waited; "" if it never opened
  };
  const Case kCases[] = {
      {"a code on file: no lookup", "bu", {}, true, "bu", ""},
      {"the lookup opens at the nearest following code; Enter picks", "C", {key::Enter}, true, "WP", "WP"},
      {"Esc keeps the typed code and selects the field again", "C", {key::Esc}, false, "C ", "WP"},
      {"Alt-Q leaves as Esc does", "C", {key::alt('q')}, false, "C ", "WP"},
      {"beyond the last code: the last page", "ZZ", {key::Enter}, true, "WP", "WP"},
      {"Ins adds a category through its form, Enter picks it", "C",
       keys_of({key::Ins, "Calculators"sv, key::Enter, "ca"sv, key::Enter, key::Enter, key::Enter}), true, "CA",
       "WP"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    add_category("AB", "Accounting");
    add_category("BU", "Business");
    add_category("WP", "Word Processing");
    REG.CATEGORY = c.typed;
    for (int k : c.keys) keys().press(k);
    EXPECT_EQ(look_up_code(kCategory), c.found);
    ASSERT_TRUE(returned_);
    EXPECT_EQ(REG.CATEGORY.str(), c.code_after);
    EXPECT_EQ(selected_, c.found ? 3 : 2);
    EXPECT_EQ(ACTION_CODE, 2) << "restored";
    EXPECT_EQ(trim(data::MESSAGE_TEXT.view()), "Record will be Changed") << "SETMEMMSG after the call";
    if (c.bar_on.empty()) {
      EXPECT_TRUE(screens_seen().empty());
    } else {
      ASSERT_FALSE(screens_seen().empty());
      EXPECT_EQ(under_the_bar(screens_seen().front()), c.bar_on);
    }
  }
}

TEST_F(LookupTest, AnEmptyFileOpensTheAddFormAtOnceAndEscClosesTheLookup) {
  REG.AUTHOR = "ACME";
  press({key::Esc});
  EXPECT_FALSE(look_up_code(kPublisher));
  ASSERT_TRUE(returned_);
  ASSERT_EQ(screens_seen().size(), 1u);
  EXPECT_EQ(testing::text_at(screens_seen()[0], 3, 6, 21), "Publisher Information");
  EXPECT_EQ(REG.AUTHOR.trimmed(), "ACME");
  EXPECT_EQ(selected_, 2);
}

}  // namespace
}  // namespace kel::maintenance

// The browse-table engine bound to one value of its key's first component, through
// a tiny table of its own over the installation file: every read stops at the end
// of the range, whichever way it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/browse_table.h"
#include "maintenance/maintenance_fixture.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::SBS;

// Smaller than the four WP systems set up below, so the range needs scrolling and its last page
// overlaps its first.
constexpr int kPage = 3;
constexpr int kWindowRow = 5, kWindowCol = 10, kListRow = 2, kTextCol = 3;

// Built once, on the first call, and shared by every run. It works on the global SBS record:
// row_text reads whichever record the buffer holds when it is called.
const TableSpec& systems_of_wp() {
  static const TableSpec spec = [] {
    TableSpec t{};
    t.file = data::sbs_file;
    t.buffer = reinterpret_cast<char*>(&SBS);
    t.key = data::SBS_KEY::BY_SOFTWARE;
    t.page_size = kPage;
    t.screen = screen::ScreenDef{kWindowRow, kWindowCol, 8, 20, 0x17, true, {}, {}};
    t.hot_row = 8;
    t.hot_col = 20;
    t.list_row = kListRow;
    t.bar_col = 2;
    t.bar_width = 10;
    t.text_col = kTextCol;
    t.list_attr = 0x70;
    t.bar_attr = 0x07;
    t.row_text = [] { return SBS.SYSTEMID.str(); };
    t.search_row = 7;
    t.search_col = 2;
    t.range = true;
    // Puts the range's value in the first component of the BY_SOFTWARE key; the other component is
    // left to the reads.
    t.on_open = [] { SBS.SOFTWARE = "WP"; };
    return t;
  }();
  return spec;
}

class TableRangeTest : public testing::MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // WP has neighbours on both sides in key order, and WP51 begins with the same letters, so a
    // range compared by prefix alone would run on into it.
    for (const char* software : {"AB", "WP", "WP51", "ZZ"}) {
      for (const char* system : {"PC1", "PC2", "PC3", "PC4", "PC5"}) {
        // WP ends at PC4. A step above its PC1 would reach AB's PC5, an id WP lacks, and a step
        // below its PC4 would reach WP51's PC1.
        if (std::string(software) == "WP" && std::string(system) == "PC5") continue;
        SBS.SOFTWARE = software;
        SBS.SYSTEMID = system;
        data::sbs_file().add();
        ASSERT_EQ(records::errorcode(), 0);
      }
    }
  }
  std::vector<std::string> rows(const screen::Grid& g) const {
    std::vector<std::string> shown;
    for (int r = 0; r < kPage; ++r) {
      // List positions count from 1 inside the window, hence the -1: the first row is read at 5 +
      // 2 - 1 = 6, column 10 + 3 - 1 = 12.
      std::string text = testing::text_at(g, kWindowRow + kListRow - 1 + r, kWindowCol + kTextCol - 1, 8);
      // Blank rows are dropped, so a page that is not full gives fewer entries and fails the
      // comparison.
      if (!text.empty()) shown.push_back(text);
    }
    return shown;
  }
};

TEST_F(TableRangeTest, PagesScrollsAndSearchesStayWithinTheRange) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<std::string> shown;
  };
  // Four Downs from PC1 reach PC4 on the third, which scrolls the list by one row; the fourth has
  // nowhere to go.
  const Case kCases[] = {
      {"the first page of the range", {}, {"PC1", "PC2", "PC3"}},
      {"PgDn shows the range's last page", {key::PgDn}, {"PC2", "PC3", "PC4"}},
      {"scrolling stops at the range's last record", {key::Down, key::Down, key::Down, key::Down}, {"PC2", "PC3", "PC4"}},
      {"Ctrl-PgDn: the range's last page", {key::CtrlPgDn}, {"PC2", "PC3", "PC4"}},
      {"Up at the top of the range stays", {key::CtrlPgDn, key::CtrlPgUp, key::Up}, {"PC1", "PC2", "PC3"}},
      {"a search beyond the range's last key", {'Z'}, {"PC2", "PC3", "PC4"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    press({key::Enter});  // into the list
    for (int k : c.keys) press({k});
    // No case presses Esc, so the run ends false with the list still on the screen; the run with
    // Esc below ends true.
    EXPECT_FALSE(run([] { run_browse_table(systems_of_wp()); }));
    EXPECT_EQ(rows(last_screen()), c.shown);
  }
  restart();
  press({key::Enter, key::PgDn, key::Esc});
  ASSERT_TRUE(run([] { run_browse_table(systems_of_wp()); }));
  // PgDn has taken the list to the range's end, where reading one record too far would leave WP51
  // in SBS.
  EXPECT_EQ(SBS.SOFTWARE.trimmed(), "WP") << "the buffer keeps the range's value";
}

}  // namespace
}  // namespace kel::maintenance

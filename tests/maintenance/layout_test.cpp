// Where the instances put their texts and colours: each screen against its layout
// table, read off the screen at the first wait for a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/browse_tables.h"
#include "maintenance/category_publisher_forms.h"
#include "maintenance/lookup_tables.h"
#include "maintenance/maintenance_fixture.h"
#include "maintenance/selection_screens.h"
#include "support/screen_cells.h"

namespace kel::maintenance {
namespace {

using test_support::Cells;
using test_support::expect_cells;

// The high digit is the background and the low digit the text colour: 0x1E is yellow on blue, 0x17
// grey, 0x1F white and 0x1B light cyan on the same blue. 0x70 is black on grey, and the bar's 0x07
// is grey on black.
constexpr int kTitle = 0x1E, kLabel = 0x17, kValue = 0x1F, kMessage = 0x1B, kBox = 0x70, kBar = 0x07;

class LayoutTest : public testing::MaintenanceTest {
 protected:
  // Puts one record in each of the four files. As the only row of its table it is also the row
  // under the bar, which is why the expected keys below are in the bar's colour.
  void fill_files() {
    add_category("AB", "Accounting");
    // Blanks the record buffer, so a field not set below holds nothing from an earlier record.
    data::pub_file().clear();
    // The values all differ, the telephone numbers in their last digit, so two fields shown in
    // each other's place fail the test.
    data::PUB.NICKNAME = "ACME";
    data::PUB.FULLNAME = "Acme Software";
    data::PUB.ADDRESS1 = "1 Main Street";
    data::PUB.ADDRESS2 = "Suite 2";
    data::PUB.CITY = "Provo";
    data::PUB.STATE = "UT";
    data::PUB.ZIP = "84601";
    data::PUB.SALES = "(801) 555-0101";
    data::PUB.SUPPORT = "(801) 555-0102";
    data::PUB.FAXSUPPORT = "(801) 555-0103";
    data::PUB.BBSYSTEM = "(801) 555-0104";
    data::pub_file().add();
    data::REG.NICKNAME = "WP51";
    data::REG.PRODUCT = "WordPerfect";
    data::reg_file().add();
    data::USE.SYSTEMID = "PC1";
    data::USE.DESCRIPTION = "Front office";
    data::use_file().add();
  }
};

TEST_F(LayoutTest, FormsInAnInquiry) {
  struct Case {
    const char* name;
    void (*form)();
    // Makes the record to be shown the current one. It is a plain function pointer, so the lambdas
    // given for it cannot capture anything.
    void (*read)();
    std::vector<Cells> cells;
  };
  // The title line fills columns 3 to 78: three line characters, the title, then line characters
  // to the end. That is 3 + 23 + 50 = 76 for SWCATE and 3 + 21 + 52 = 76 for SWPUBE, so a title of
  // another length moves the start of the last piece.
  const Case kCases[] = {
      {"SWCATE", SWCATE, [] { read_category("AB"); },
       {{3, 3, "\xC4\xC4\xC4", kLabel}, {3, 6, "Software Category Codes", kTitle},
        {3, 29, std::string(50, '\xC4'), kLabel},
        {4, 47, "     Press <Enter> to Continue", kMessage},
        {6, 6, "Category", kLabel}, {6, 17, "Accounting", kValue}, {7, 6, "Code", kLabel}, {7, 17, "AB", kValue}}},
      {"SWPUBE", SWPUBE,
       [] {
         // The get by nickname looks for the value in the buffer, so the key field is set first.
         data::PUB.NICKNAME = "ACME";
         data::pub_file().get(data::PUB_KEY::BY_NICKNAME);
       },
       {{3, 3, "\xC4\xC4\xC4", kLabel}, {3, 6, "Publisher Information", kTitle},
        {3, 27, std::string(52, '\xC4'), kLabel},
        {4, 47, "     Press <Enter> to Continue", kMessage},
        {6, 6, "Publisher", kLabel}, {6, 17, "Acme Software", kValue},
        {7, 6, "Nickname", kLabel}, {7, 17, "ACME", kValue},
        {9, 6, "Address", kLabel}, {9, 17, "1 Main Street", kValue}, {10, 17, "Suite 2", kValue},
        {11, 6, "City", kLabel}, {11, 17, "Provo", kValue},
        {12, 6, "State", kLabel}, {12, 17, "UT", kValue},
        {13, 6, "Zip Code", kLabel}, {13, 17, "84601", kValue},
        {15, 6, "Telephone Numbers:", kLabel},
        {17, 12, "Sales", kLabel}, {17, 21, "(801) 555-0101", kValue},
        {18, 12, "Support", kLabel}, {18, 21, "(801) 555-0102", kValue},
        {19, 12, "Fax", kLabel}, {19, 21, "(801) 555-0103", kValue},
        {20, 12, "BBS", kLabel}, {20, 21, "(801) 555-0104", kValue},
        {22, 22, "Press <Enter> to Accept - <Esc> to Edit", kMessage}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    fill_files();
    // Comes after fill_files(), which adds the record it looks for, and before the form, which
    // shows the current record. No key is queued, so the form stops at its first wait and returns
    // false.
    c.read();
    data::ACTION_CODE = 5;
    ASSERT_FALSE(run(c.form));
    expect_cells(last_screen(), c.cells);
  }
}

TEST_F(LayoutTest, BrowseAndLookupTables) {
  struct Case {
    const char* name;
    void (*table)();
    std::vector<Cells> cells;
  };
  // kGrey has the same value as kBox, but is used for cells outside the key box, such as column 50
  // in SWREGS1, where the box ends at column 36.
  constexpr int kSearch = 0x7F, kShadow = 0x08, kGrey = 0x70;
  // A key row is the key's full width with a blank at both ends: 4 cells for a two-letter
  // category, 10 for a nickname of 8. In SWCATS the box covers rows 6 to 20 and columns 7 to 14.
  // Its shadow is one column right and one row down, so column 15 is dark at row 7 but still has
  // the screen's colour at row 6.
  const Case kCases[] = {
      {"SWCATT", SWCATT,
       {{6, 17, "Accounting", kLabel}, {6, 69, "\xDA", kBox}, {7, 71, " AB ", kBar}, {8, 71, "    ", kBox},
        {22, 68, "Search:", kLabel}}},
      {"SWPUBT", SWPUBT,
       {{6, 17, "Acme Software", kLabel}, {6, 63, "\xDA", kBox}, {7, 65, " ACME     ", kBar},
        {22, 62, "Search:", kLabel}}},
      {"SWREGT", SWREGT,
       {{6, 17, "WordPerfect", kLabel}, {6, 63, "\xDA", kBox}, {7, 65, " WP51     ", kBar},
        {22, 62, "Search:", kLabel}}},
      {"SWUSET", SWUSET,
       {{6, 19, "Front office", kLabel}, {6, 63, "\xDA", kBox}, {7, 65, " PC1      ", kBar},
        {22, 62, "Search:", kLabel}}},
      {"SWCATS", SWCATS,
       {{6, 7, "\xDA\xC4", kBox}, {6, 14, "\xBF", kBox}, {7, 10, "  ", kSearch}, {8, 7, "\xC3\xC4", kBox},
        {8, 14, "\xB4", kBox}, {9, 9, " AB ", kBar}, {10, 9, "    ", kBox}, {19, 9, "    ", kBox},
        {20, 7, "\xC0", kBox}, {9, 17, "Accounting", kLabel}, {7, 15, " ", kShadow}, {21, 8, " ", kShadow},
        {6, 15, " ", kLabel}}},
      {"SWPUBS", SWPUBS,
       {{6, 8, "\xDA", kBox}, {6, 21, "\xBF", kBox}, {7, 11, "        ", kSearch}, {9, 10, " ACME     ", kBar},
        {11, 24, "Acme Software", kLabel}, {7, 22, " ", kShadow}}},
      {"SWREGS1", SWREGS1,
       {{6, 23, "\xDA", kBox}, {6, 36, "\xBF", kBox}, {7, 26, "        ", kSearch}, {9, 25, " WP51     ", kBar},
        {14, 39, "WordPerfect", kValue}, {7, 37, " ", kShadow}, {6, 50, " ", kGrey}}},
      {"SWUSES2", SWUSES2,
       {{6, 23, "\xDA", kBox}, {7, 26, "        ", kSearch}, {9, 25, " PC1      ", kBar},
        {14, 39, "Front office", kValue}, {21, 68, " ", kGrey}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    fill_files();
    // Adding the records may leave one current in its file; reading record number 0 leaves none,
    // so the tables open without a record to start from.
    for (records::IndexedFile* f : {&data::cat_file(), &data::pub_file(), &data::reg_file(), &data::use_file()})
      f->get_by_number(0);
    data::ACTION_CODE = 4;
    ASSERT_FALSE(run(c.table));
    expect_cells(last_screen(), c.cells);
  }
}

TEST_F(LayoutTest, SelectionScreens) {
  struct Case {
    const char* name;
    void (*procedure)();
    std::string title, label;
  };
  // No records are added for these, so the screens must come up on empty files and wait for a key.
  const Case kCases[] = {
      {"SWCAT0", SWCAT0, "Software Category Codes", "Category"},
      {"SWPUB0", SWPUB0, "Publisher Information", "Publisher"},
      {"SWREG0", SWREG0, "Software Registration Information", "Product"},
      {"SWUSE0", SWUSE0, "System/User Information", "System/User"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    ASSERT_FALSE(run(c.procedure));
    // The frame takes columns 2 to 5, so the title starts at column 6 on all four screens. The
    // menu items are compared by their text, with kAnyColour in place of a fixed colour.
    expect_cells(last_screen(), {{3, 2, "\xDA\xC4\xC4\xC4", kLabel}, {3, 6, c.title, kTitle},
                                 {4, 65, "Mode:", kLabel}, {6, 6, c.label, kLabel},
                                 {25, 2, " Select:", kBox},
                                 {25, 11, " Add  Change  Delete  Inquire  List  eXit ", test_support::kAnyColour}});
  }
}

}  // namespace
}  // namespace kel::maintenance

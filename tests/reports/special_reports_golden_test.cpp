// The seven special reports of a small fixture, byte for byte against golden files
// built by hand from their block tables (golden/build_special_golden.py).
#include <gtest/gtest.h>

#include <functional>

#include "reports/report_bytes.h"
#include "reports/report_fixture.h"
#include "reports/reports.h"
#include "reports/special_reports.h"
#include "services/screen/keys.h"

namespace kel::reports::testing {
namespace {

class SpecialReportsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    add_cat("DB", "Data Base");
    add_cat("WP", "Word Processing");
    add_cat("UT", "Utilities");  // no software: no group
    add_pub("BORLAND", "Borland International", "", "", "", "", "", "(408) 438-8400", "(408) 438-5300",
            "(408) 438-8696", "(408) 439-9096");
    add_pub("msoft", "Microsoft Corporation", "", "", "", "", "", "800-426-9400", "206-454-2030", "", "");
    add_use("1STFLOOR", "First Floor Printer Room");
    add_use("ACCT01", "Accounting PC");
    add_use("lab", "Laboratory Server");

    // In this order of record numbers, which orders equal index values.
    add_package("dbase", "dBASE IV", "1.5", 'c', 25, "BORLAND", "DB4-99887766", k5March1993, 795, "SOFTWHSE",
                "DB");
    // The publisher in another case; a category that is not on file.
    add_package("QUATTRO", "Quattro Pro", "4.0", 'X', 1, "borland", "QP-555", *day_number({1992, 12, 31}), 1234,
                "", "gr");
    // A publisher that is not on file, no users, no date, no cost.
    add_package("WP51", "WordPerfect", "5.1", 'S', 0, "WPCORP", "WP-123456", 0, 0, "EGGHEAD", "WP");
    // No publisher and no category: the first group of both.
    add_package("NOCAT", "Loose Ends", "", 'O', 3, "", "", 0, 10, "", "");
    add_package("paradox", "Paradox", "4.5", 'N', 5, "BORLAND", "PDX-1", 0, 2500, "SOFTWHSE", "DB");

    add_sbs("paradox", "1STFLOOR");
    add_sbs("dbase", "ACCT01");
    add_sbs("QUATTRO", "acct01");  // ACCT01 in another case: the same system
    add_sbs("WP51", "ACCT01");
    add_sbs("dbase", "lab");
    add_sbs("GONE", "lab");  // a package that is not on file
    add_sbs("WP51", "NOUSER");  // a system/user that is not on file
  }

  // The limits as the limits window leaves them: blank ones filled.
  static void limits(std::string_view from, std::string_view to) {
    data::LIMIT_FROM = from;
    data::LIMIT_TO = to;
  }
};

TEST_F(SpecialReportsTest, EachReportMatchesItsGoldenFile) {
  struct Case {
    const char* golden;
    const ReportDef& def;
    const char* limit_from = "AAAAAAAA";
    const char* limit_to = "ZZZZZZZZ";
  };
  const Case kCases[] = {
      {"swregrc", swregrc_report()},
      {"swregrp", swregrp_report()},
      {"swusers", swusers_report()},
      {"swuseru", swuseru_report()},
      {"swsupls", swsupls_report()},
      {"swregrv", swregrv_report()},
      // Limits left blank bound nothing: 1STFLOOR begins with a digit.
      {"swsuplu", swsuplu_report()},
      {"swsuplu_range", swsuplu_report(), "acct01", "LAB"},
      {"swsuplu_none", swsuplu_report(), "B", "C"},
      {"swsuplu_none", swsuplu_report(), "Z", "A"},  // the low limit above the high one
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden + std::string(" ") + c.limit_from + "-" + c.limit_to);
    limits(c.limit_from, c.limit_to);
    const std::string expected = golden(c.golden);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(same_bytes(produce_to_disk(c.def), expected));
    EXPECT_EQ(data::ACTION_CODE, 0);
  }
}

// SWSUPLU as the user runs it: the limits first, then the destination.
TEST_F(SpecialReportsTest, TheSupportListingBySystemAsksForItsLimitsFirst) {
  using key::Enter;
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* golden;  // or nullptr: nothing is written
  };
  std::vector<int> limits_left_blank = {Enter, Enter, Enter};
  std::vector<int> limits_and_disk = limits_left_blank;
  for (int k : std::vector<int>{'D', Enter, 'O', 'U', 'T', Enter, Enter}) limits_and_disk.push_back(k);
  const Case kCases[] = {
      {"blank limits, then Disk", limits_and_disk, "swsuplu"},
      {"Esc on the limits: no destination is asked for", {key::Esc}, nullptr},
      {"Ctrl-Esc on the limits", {'B', key::CtrlEsc}, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("OUT");
    for (int k : c.keys) keys().press(k);
    data::ACTION_CODE = 7;
    EXPECT_FALSE(run(SWSUPLU).waiting);
    EXPECT_EQ(data::ACTION_CODE, c.golden ? 0 : 7);
    EXPECT_EQ(exists("OUT"), c.golden != nullptr);
    if (c.golden) {
      EXPECT_TRUE(same_bytes(read_file("OUT"), golden(c.golden)));
    }
  }
}

// An empty file prints one group with a blank name: no record was read, so the
// lookup of its group finds nothing, not even a record whose code is blank.
TEST_F(SpecialReportsTest, EmptyFiles) {
  struct Case {
    const char* golden;
    const ReportDef& def;
    records::IndexedFile& (*walked)();
    std::function<void()> blank_code;  // a record with a blank code on the group's file
  };
  const Case kCases[] = {
      {"swregrc_empty", swregrc_report(), data::reg_file, nullptr},  // one group with a blank name
      {"swregrc_empty", swregrc_report(), data::reg_file, [] { add_cat("", "no category"); }},
      {"swregrp_empty", swregrp_report(), data::reg_file,
       [] { add_pub("", "no publisher", "", "", "", "", "", "", "", "", ""); }},
      {"swusers_empty", swusers_report(), data::sbs_file,
       [] { add_package("", "no product", "", ' ', 0, "", "", 0, 0, "", ""); }},
      {"swuseru_empty", swuseru_report(), data::sbs_file, [] { add_use("", "no system/user"); }},
      {"swregrv_empty", swregrv_report(), data::reg_file, nullptr},  // a total of zero
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden + std::string(c.blank_code ? ", a blank code on file" : ""));
    empty_file(c.walked());
    if (c.blank_code) c.blank_code();
    EXPECT_TRUE(same_bytes(produce_to_disk(c.def), golden(c.golden)));
  }
}

// "P01" ... "P52": generated packages, none of them installed where the fixture's are.
std::string numbered(int i) {
  return (i < 10 ? "P0" : "P") + std::to_string(i);
}

TEST_F(SpecialReportsTest, FullPagesBreakWhereTheBlocksNoLongerFit) {
  auto packages = [](int count, int32_t cost) {
    return [count, cost] {
      empty_file(data::reg_file());
      for (int i = 1; i <= count; ++i)
        add_package(numbered(i), "Product " + numbered(i), "1.0", ' ', 0, "", "", 0, cost, "", "");
    };
  };
  auto installed_on_s = [](int count) {
    return [count] {
      empty_file(data::sbs_file());
      for (int i = 1; i <= count; ++i) add_sbs(numbered(i), "S");
      limits("AAAAAAAA", "ZZZZZZZZ");
    };
  };
  struct Case {
    const char* golden;
    const ReportDef& def;
    std::function<void()> fill;
    int pages;
  };
  const Case kCases[] = {
      {"swuseru_full_page", swuseru_report(), installed_on_s(52), 2},
      {"swsuplu_long_system", swsuplu_report(), installed_on_s(9), 2},
      {"swregrv_full_page", swregrv_report(), packages(52, 1999), 2},
      {"swsupls_two_pages", swsupls_report(), packages(10, 0), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    c.fill();
    EXPECT_TRUE(same_bytes(produce_to_disk(c.def), golden(c.golden)));
    EXPECT_EQ(data::REPORT_PAGE, c.pages);
  }
}

TEST_F(SpecialReportsTest, AnAbortedValuationPrintsTheTotalSoFarAndTheNotice) {
  keys().press_after_polls(key::CtrlEsc, 2);  // seen as the third package is read
  EXPECT_TRUE(same_bytes(produce_to_disk(swregrv_report()), golden("swregrv_cancelled")));
}

TEST_F(SpecialReportsTest, InstallationsOutsideTheLimitsAreProcessedButNotPrinted) {
  limits("lab", "lab");
  keys().press_after_polls(key::CtrlEsc, 6);  // seen as the seventh and last is read
  produce_to_disk(swsuplu_report());
  EXPECT_EQ(last_screen().row_text(25), center("7 Records, 7 Processed, 2 Printed,  [Ctrl-Esc] to Abort", 80));
}

TEST_F(SpecialReportsTest, TheValuationTotalFillsItsPictureOrShowsAsterisks) {
  struct Case {
    int32_t first, second;
    const char* total;
  };
  const Case kCases[] = {
      {0, 0, "     $0.00"},
      {9999, 90000, "$99,999.00"},
      {9999, 90001, "**********"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.total);
    empty_file(data::reg_file());
    add_package("A", "", "", ' ', 0, "", "", 0, c.first, "", "");
    add_package("B", "", "", ' ', 0, "", "", 0, c.second, "", "");
    const std::string report = produce_to_disk(swregrv_report());
    EXPECT_NE(report.find(std::string(54, ' ') + "Report Total    " + c.total + "\n\r"), std::string::npos);
  }
}

}  // namespace
}  // namespace kel::reports::testing

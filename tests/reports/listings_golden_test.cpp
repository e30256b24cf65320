// The four file listings of a small fixture, byte for byte against golden files
// built by hand from the listings' block tables (golden/build_golden.py).
#include <gtest/gtest.h>

#include "reports/listings.h"
#include "reports/report_bytes.h"
#include "reports/report_fixture.h"

namespace kel::reports::testing {
namespace {

class ListingsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Codes in mixed case sort as upper case and print as typed.
    add_cat("WP", "Word Processing");
    add_cat("DB", "Data Base");
    add_cat("gr", "Graphics");
    add_cat("UT", "Utilities");

    add_use("lab", "Laboratory Server");
    add_use("ZED", "");
    add_use("ACCT01", "Accounting PC");

    add_pub("msoft", "Microsoft Corporation", "One Microsoft Way", "", "Redmond", "WA", "98052",
            "800-426-9400", "206-454-2030", "", "");
    // Telephone numbers of the full 14 characters print their first 12.
    add_pub("BORLAND", "Borland International", "1800 Green Hills Road", "P.O. Box 660001", "Scotts Valley",
            "CA", "95066-0001", "(408) 438-8400", "(408) 438-5300", "(408) 438-8696", "(408) 439-9096");

    // A publisher and a category that are not on file, 0 users, no date, no cost.
    add_package("WP51", "WordPerfect", "5.1", 'S', 0, "WPCORP", "WP-123456", 0, 0, "EGGHEAD", "XX");
    // A lower-case nickname and the corporate licence, stored as "c".
    add_package("dbase", "dBASE IV", "1.5", 'c', 25, "BORLAND", "DB4-99887766", k5March1993, 795, "SOFTWHSE",
                "DB");
    // A licence code outside the table; a category found whatever its case.
    add_package("QUATTRO", "Quattro Pro", "4.0", 'X', 1, "borland", "QP-555", *day_number({1992, 12, 31}),
                1234, "", "GR");
  }
};

TEST_F(ListingsTest, EachListingMatchesItsGoldenFile) {
  struct Case {
    const char* golden;
    const ReportDef& def;
  };
  const Case kCases[] = {
      {"swcatl", swcatl_report()},
      {"swpubl", swpubl_report()},
      {"swregl", swregl_report()},
      {"swusel", swusel_report()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    const std::string expected = golden(c.golden);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(same_bytes(produce_to_disk(c.def), expected));
    EXPECT_EQ(rtrim(data::REPORT_DEVICE.view()), "OUT.TXT");
    EXPECT_EQ(data::REPORT_PAGE, 1);
    EXPECT_EQ(data::ACTION_CODE, 0);
  }
}

TEST_F(ListingsTest, ASoftwareGroupHeaderThatFitsEndsItsPageAndItsDetailStartsTheNext) {
  // On pages of 8 lines the first package takes 6, the second's 2-line header fits
  // and its 4-line detail does not.
  ReportDef def = swregl_report();
  def.page_length = 8;
  const std::string report = produce_to_disk(def);
  const size_t first_page_end = report.find('\f');
  ASSERT_NE(first_page_end, std::string::npos);
  const std::string page1 = report.substr(0, first_page_end), page2 = report.substr(first_page_end);
  const std::string quattro_header = "\n\rQUATTRO  Quattro Pro";
  EXPECT_NE(page1.find(quattro_header), std::string::npos);
  // The rest of the header line (30 of its 50 characters) and its line end, then the
  // footer with nothing to fill: CR, no LF, CR LF CR.
  EXPECT_EQ(page1.substr(page1.find(quattro_header)).size(), quattro_header.size() + 30 + 3 + 4);
  const size_t detail = page2.find("   Publisher: ");
  ASSERT_NE(detail, std::string::npos);
  EXPECT_LT(detail, page2.find("QP-555"));
  EXPECT_EQ(page2.find("QUATTRO"), std::string::npos);
}

TEST_F(ListingsTest, AnEmptySoftwareFilePrintsItsGroupHeaderBlank) {
  empty_file(data::reg_file());
  const std::string report = produce_to_disk(swregl_report());
  EXPECT_EQ(report.find('\0'), std::string::npos);
  EXPECT_NE(report.find("\n\r" + std::string(50, ' ') + "\r\n\r"), std::string::npos);
}

TEST_F(ListingsTest, EveryRunLooksUpThePublishersAndCategoriesAfresh) {
  const std::string before = produce_to_disk(swregl_report());
  ASSERT_NE(before.find("Borland International"), std::string::npos);
  // The publisher renamed and the missing category added between two runs.
  data::PUB.NICKNAME = "BORLAND";
  data::pub_file().get(data::PUB_KEY::BY_NICKNAME);
  data::PUB.FULLNAME = "Borland Inc.";
  data::pub_file().put();
  add_cat("XX", "Word Processors");
  const std::string after = produce_to_disk(swregl_report());
  EXPECT_EQ(after.find("Borland International"), std::string::npos);
  EXPECT_NE(after.find("Publisher: Borland Inc."), std::string::npos);
  EXPECT_NE(after.find("Category: Word Processors"), std::string::npos);
}

}  // namespace
}  // namespace kel::reports::testing

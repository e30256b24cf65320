// The lookups of related records: a lookup that keeps some fields gives them, and
// only them, whether the file or the remembered answer serves it.
#include "reports/related_records.h"

#include <gtest/gtest.h>

#include "reports/report_fixture.h"

namespace kel::reports::testing {
namespace {

using data::REG;
using RelatedRecordsTest = ReportTest;

TEST_F(RelatedRecordsTest, ALookupKeepingFieldsGivesThoseAndClearsTheRest) {
  add_package("WORD", "WordStar", "7.0", 'S', 1, "MICRO", "R-1", 100, 49500, "VEND", "WP");
  add_package("CALC", "Lotus 1-2-3", "3.1", 'N', 10, "LOTUS", "R-2", 200, 59500, "VEND", "SS");
  forget_lookups(data::sbs_file(), 0);
  struct Case {
    const char* what;
    const char* nickname;
    const char* product;  // blank when not on file
    const char* category;
  };
  // Each package twice: first read from the file, then remembered.
  const Case kCases[] = {
      {"read", "WORD", "WordStar", "WP"},         {"remembered", "WORD", "WordStar", "WP"},
      {"another", "calc", "Lotus 1-2-3", "SS"},   {"remembered", "CALC", "Lotus 1-2-3", "SS"},
      {"not on file", "NONE", "", ""},            {"remembered not on file", "NONE", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.nickname);
    REG.VERSION = "stale";
    look_up_package(c.nickname, {REG.CATEGORY.view(), REG.PRODUCT.view()});
    EXPECT_EQ(REG.PRODUCT.trimmed(), c.product);
    EXPECT_EQ(REG.CATEGORY.trimmed(), c.category);
    EXPECT_EQ(REG.VERSION.trimmed(), "");
    EXPECT_EQ(REG.PURCHASECOST.get(), 0);
  }
}

}  // namespace
}  // namespace kel::reports::testing

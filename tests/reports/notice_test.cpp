// The box that tells why a report did not reach its destination.
#include "reports/notice.h"

#include <gtest/gtest.h>

#include "reports/report_fixture.h"

namespace kel::reports::testing {
namespace {

// Shows messages in the notice box and reads back from the last screen where the box stood.
// frame_rows finds it by its corners in column 16, and gives 0 for a corner it does not find,
// which matches no expected row. A key is queued before each acknowledge, because the box waits
// for one.
class NoticeTest : public ReportTest {
 protected:
  // The rows of the box's top and bottom frame on the last screen.
  std::pair<int, int> frame_rows() const {
    int top = 0, bottom = 0;
    for (int row = 1; row <= screen::kRows; ++row) {
      if (last_screen().at(row, 16).ch == 0xC9) top = row;
      if (last_screen().at(row, 16).ch == 0xC8) bottom = row;
    }
    return {top, bottom};
  }
};

TEST_F(NoticeTest, AMessageIsShownWholeAndTheBoxGrowsForIt) {
  std::string words;
  for (int i = 1; i <= 100; ++i) words += " word" + std::to_string(i);
  struct Case {
    const char* name;
    std::string message;
    int top, bottom;
  };
  // The box starts at 7 rows, 10 to 16. A fourth line of text moves the bottom to 17, and a text
  // too long for the rows below moves the top up as well, to 4.
  const Case kCases[] = {
      {"one line", "Cannot write the report: no file name given", 10, 16},
      {"the last word of a fourth line",
       "The report was not printed. LPT1: lp -d nosuchqueue refused the job (exit status 1): lp: Error - The "
       "printer or class does not exist.",
       10, 17},
      {"more than the rows below the box hold", "The report was not printed." + words, 4, 24},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    keys().press('x');
    acknowledge(c.message);
    EXPECT_EQ(notice(), c.message);
    EXPECT_EQ(frame_rows(), std::pair(c.top, c.bottom));
    EXPECT_EQ(trim(last_screen().text(c.bottom - 1, 18, 46)), "Press any key to continue");
  }
}

}  // namespace
}  // namespace kel::reports::testing

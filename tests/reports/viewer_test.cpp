// The report viewer through the headless terminal: what each key shows, the
// messages, the search, the help window and the line index file's life.
#include "reports/viewer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/screen/keys.h"
#include "services/screen/window.h"
#include "support/screen_cells.h"
#include "shell/shell_fixture.h"

namespace kel::reports {
namespace {

using test_support::Cells;
using test_support::expect_cells;

// The name ends in .TMP like the index file's, so index_files() has to leave it out by name.
constexpr const char* kReport = "$TReport.TMP";

// Report lines as the report output writes them: each starts with a CR.
std::string report_of(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += "\r" + line + "\n";
  return bytes;
}

std::vector<std::string> numbered_lines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

std::string trimmed(std::string_view s) { return std::string(rtrim(s)); }

class ViewerTest : public shell::testing::ShellTest {
 protected:
  // VIEW_ over `bytes` with `codes` pressed and then Esc.
  void view(const std::string& bytes, const std::vector<int>& codes) {
    write_file(kReport, bytes);
    // The keys are queued before the viewer starts. The closing Esc ends it, so a run that still
    // waits for a key or ends the program fails the checks below.
    for (int code : codes) press({code});
    press({key::Esc});
    const Outcome outcome = run([] { VIEW_(kReport); });
    ASSERT_FALSE(outcome.waiting);
    ASSERT_FALSE(outcome.exit_code);
  }
  // Of the screen the user saw at the last wait: text row r (1 to 23), the
  // message slot, the rows and the columns slots, without trailing blanks.
  std::string text_row(int r) const { return trimmed(last_screen().row_text(r + 1)); }
  std::string message() const { return trimmed(last_screen().text(1, 2, 78)); }
  // In the bottom bar the row numbers start at column 7, after " Rows ", and the column numbers at
  // 28, after "Columns ". Seven cells just hold the widest columns text, "181-260".
  std::string rows_slot() const { return trimmed(last_screen().text(25, 7, 11)); }
  std::string columns_slot() const { return trimmed(last_screen().text(25, 28, 7)); }

  // The index file's name is random, so it is looked for by its extension in the current
  // directory, where the report lies too.
  static std::vector<std::string> index_files() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename() != kReport && entry.path().extension() == ".TMP")
        found.push_back(entry.path().filename());
    return found;
  }
};

TEST_F(ViewerTest, TheScreenShowsItsBarsSlotsAndFirstLines) {
  view(report_of(numbered_lines(40)), {});
  const screen::Grid& g = last_screen();
  expect_cells(g, Cells{1, 1, std::string(80, ' '), 0x70});
  expect_cells(g, Cells{2, 1, "Line 1" + std::string(74, ' '), 0x17});
  // Text row 23 is screen row 24, the last one between the message bar in row 1 and the slots in
  // row 25.
  EXPECT_EQ(text_row(23), "Line 23");
  expect_cells(g, Cells{25, 1, " Rows 1-23         Columns 1-80", 0x70});
  // The pieces of the bar adjoin: five cells from column 47 end at 51, so "-Move" starts at 52,
  // and "-Help " from 75 fills the bar to column 80.
  expect_cells(g, Cells{25, 47, "[\x1B\x12\x1A]", 0x7F});
  expect_cells(g, Cells{25, 52, "-Move", 0x70});
  expect_cells(g, Cells{25, 59, "[Esc]", 0x7F});
  expect_cells(g, Cells{25, 64, "-Exit", 0x70});
  expect_cells(g, Cells{25, 71, "[F1]", 0x7F});
  expect_cells(g, Cells{25, 75, "-Help ", 0x70});
}

TEST_F(ViewerTest, AShortReportLeavesTheRowsBelowItBlank) {
  view(report_of(numbered_lines(5)), {});
  EXPECT_EQ(text_row(5), "Line 5");
  for (int r = 6; r <= 23; ++r) expect_cells(last_screen(), Cells{r + 1, 1, std::string(80, ' '), 0x17});
  // The slot names the last line there is, 5, and not the last row of the window.
  EXPECT_EQ(rows_slot(), "1-5");
}

TEST_F(ViewerTest, VerticalKeysMoveOrSayWhichEndWasReached) {
  struct Case {
    const char* name;
    int lines;
    std::vector<int> keys;
    std::string message, rows, first_row;
  };
  const Case kCases[] = {
      {"short report, Down", 5, {key::Down}, "*** End of Report ***", "1-5", "Line 1"},
      {"short report, PgDn", 5, {key::PgDn}, "*** End of Report ***", "1-5", "Line 1"},
      {"Up at the top", 40, {key::Up}, "*** Start of Report ***", "1-23", "Line 1"},
      {"PgUp at the top", 40, {key::PgUp}, "*** Start of Report ***", "1-23", "Line 1"},
      {"Ctrl-PgUp at the top", 40, {key::CtrlPgUp}, "*** Start of Report ***", "1-23", "Line 1"},
      {"PgUp short of a page goes to the top", 40, {key::Down, key::Down, key::PgUp}, "*** Start of Report ***",
       "1-23", "Line 1"},
      {"Down scrolls one line", 40, {key::Down}, "", "2-24", "Line 2"},
      {"Up scrolls back", 40, {key::Down, key::Down, key::Up}, "", "2-24", "Line 2"},
      {"PgDn pages while lines remain", 60, {key::PgDn}, "", "24-46", "Line 24"},
      {"PgDn near the end shows the last page", 40, {key::PgDn}, "*** End of Report ***", "18-40", "Line 18"},
      {"PgUp from the last page", 60, {key::CtrlPgDn, key::PgUp}, "", "15-37", "Line 15"},
      {"Down at the end", 40, {key::CtrlPgDn, key::Down}, "*** End of Report ***", "18-40", "Line 18"},
      {"Ctrl-PgDn of a short report", 5, {key::CtrlPgDn}, "*** End of Report ***", "1-5", "Line 1"},
      {"Ctrl-PgUp from the end", 40, {key::CtrlPgDn, key::CtrlPgUp}, "*** Start of Report ***", "1-23", "Line 1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    view(report_of(numbered_lines(c.lines)), c.keys);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(rows_slot(), c.rows);
    EXPECT_EQ(text_row(1), c.first_row);
  }
}

TEST_F(ViewerTest, LinesShowAsPrintedOnPaper) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
  };
  // In the first case the fill makes 31 blank lines in a row: 30 from the run of LFs, the first of
  // them after a CR, and one from the CR LF behind it. Two are shown. The form feed takes column 1
  // of the next line and is overprinted by the N. In the third case the overprinted X counts as
  // blank, so it opens a run of three, again cut to two.
  const Case kCases[] = {
      {"a page footer fill shows as two blank lines",
       "\rLast detail\r\n\r" + std::string(30, '\n') + "\r\n\r\f\rNext page\n\rMore\n",
       {"Last detail", "", "", "Next page", "More"}},
      {"overprinting with CR", "\rABCDEF\rXY\n\rBold\rBold\n", {"XYCDEF", "Bold"}},
      {"a blank overprint blanks the line", "\rX\r \n\r\n\r\n\rEnd\n", {"", "", "End"}},
      {"a last line without LF", "\rOne\n\rTwo", {"One", "Two"}},
      {"Ctrl-Z ends the report", "\rOne\n\rTwo\x1A\rHidden\n", {"One", "Two"}},
      {"a Ctrl-Z after the last line", "\rOne\r\n\x1A\rHidden\n", {"One"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    view(c.bytes, {});
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(text_row(int(r) + 1), c.rows[r]) << "row " << r + 1;
    // The count in the slot proves that nothing follows the expected rows, which the loop above
    // does not look at.
    EXPECT_EQ(rows_slot(), "1-" + std::to_string(c.rows.size()));
  }
}

TEST_F(ViewerTest, RightStopsAtColumn181AndLinesAreCutAt255) {
  std::string wide;
  // Each column holds the last digit of its own number, so a shift that is off by one shows in the
  // text.
  for (int col = 1; col <= 300; ++col) wide += char('0' + col % 10);
  view(report_of({wide}), std::vector<int>(20, key::Right));
  EXPECT_EQ(columns_slot(), "181-260");
  // The window reaches to column 260 but the line is cut at 255, which leaves 75 characters,
  // columns 181 to 255.
  EXPECT_EQ(text_row(1), wide.substr(180, 75));
}

TEST_F(ViewerTest, EndAndHomeShiftToTheLongestLineAndBack) {
  struct Case {
    size_t longest;
    std::string columns;
  };
  // A line of 80 would fit in columns 1-80, yet the view shifts to 11-90: in each case here at
  // least one column past the longest line is visible. For 132 that means 61-140, as 51-130 would
  // cut it off.
  const Case kCases[] = {{60, "1-80"}, {80, "11-90"}, {132, "61-140"}, {255, "181-260"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.longest);
    // The longest line stands between two short ones, so neither the first nor the last line alone
    // can give the right shift.
    view(report_of({"short", std::string(c.longest, 'x'), "short"}), {key::End});
    EXPECT_EQ(columns_slot(), c.columns);
    view(report_of({"short", std::string(c.longest, 'x')}), {key::End, key::Home});
    EXPECT_EQ(columns_slot(), "1-80");
  }
}

TEST_F(ViewerTest, SearchFindsEitherCaseAndContinuesAfterTheLineFound) {
  std::vector<std::string> lines = numbered_lines(100);
  lines[9] = "A WIDGET here";
  lines[39] = "another Widget";
  const std::string bytes = report_of(lines);

  view(bytes, {key::ctrl('s'), 'w', 'i', 'd', 'g', 'e', 't', key::Enter});
  EXPECT_EQ(message(), "*** Found ***");
  EXPECT_EQ(text_row(1), "A WIDGET here");

  view(bytes, {key::ctrl('s'), 'w', 'i', 'd', 'g', 'e', 't', key::Enter, key::ctrl('n')});
  EXPECT_EQ(message(), "*** Found ***");
  EXPECT_EQ(text_row(1), "another Widget");
  EXPECT_EQ(rows_slot(), "40-62");
}

TEST_F(ViewerTest, AMatchNearTheEndOfAFullyReadReportShowsTheLastPage) {
  std::vector<std::string> lines = numbered_lines(100);
  lines[89] = "needle";
  view(report_of(lines), {key::CtrlPgDn, key::CtrlPgUp, key::ctrl('s'), 'n', 'e', 'e', 'd', 'l', 'e', key::Enter});
  EXPECT_EQ(message(), "*** Found ***");
  EXPECT_EQ(rows_slot(), "78-100");
  view(report_of(lines), {key::CtrlPgDn, key::CtrlPgUp, key::ctrl('s'), 'n', 'e', 'e', 'd', 'l', 'e', key::Enter,
                          key::ctrl('n')});
  EXPECT_EQ(message(), "*** Found ***");
  EXPECT_EQ(rows_slot(), "78-100");
}

TEST_F(ViewerTest, NotFoundLeavesTheScreenAsItWas) {
  view(report_of(numbered_lines(100)), {key::PgDn, key::ctrl('s'), 'z', 'z', 'z', key::Enter});
  EXPECT_EQ(message(), "*** Not Found ***");
  const screen::Grid& before = screens_seen()[screens_seen().size() - 3];  // at the Ctrl-S
  // Row 1 is left out because it now holds the message. Row 25 is compared as well, so the rows
  // and columns slots must not have moved either.
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(last_screen().row_text(row), before.row_text(row)) << row;
}

TEST_F(ViewerTest, TheSearchEntryTypesUpperCaseAndEscForgetsTheText) {
  view(report_of(numbered_lines(30)), {key::ctrl('s'), 'a', 'b', key::Esc, key::ctrl('n'), key::Esc});
  const std::vector<screen::Grid>& seen = screens_seen();
  // There is one screen for each key awaited, here six and the Esc that view() adds, and seen[n]
  // is the screen just before key n, counted from zero. The first two Escs leave the search entry
  // only; the added one leaves the viewer.
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(trimmed(seen[3].text(1, 2, 78)), "Search for: AB");
  // Ctrl-N asks again, with the entry blank.
  EXPECT_EQ(trimmed(seen[5].text(1, 2, 78)), "Search for:");
}

TEST_F(ViewerTest, PagingBackFromTheEndOfALargeReportWalksTheCache) {
  // More lines than the cache holds, so that its entries are reused on the way.
  constexpr int kLines = 20000;
  // The top line of the last page: 20000 - 22 = 19978.
  constexpr int kLastTop = kLines - 22;
  constexpr int kPgUps = (kLastTop - 1) / 23 + 1;
  view(report_of(numbered_lines(kLines)), [&] {
    std::vector<int> keys{key::CtrlPgDn};
    keys.insert(keys.end(), kPgUps, key::PgUp);
    return keys;
  }());
  const std::vector<screen::Grid>& seen = screens_seen();
  // The two extra screens are the first one, before Ctrl-PgDn, and the last page it brings up.
  // Step 0 below is therefore seen[1].
  ASSERT_EQ(seen.size(), size_t(kPgUps) + 2);
  for (int step = 0; step <= kPgUps; ++step) {
    const int top = std::max(1, kLastTop - 23 * step);
    ASSERT_EQ(trimmed(seen[size_t(step) + 1].row_text(2)), "Line " + std::to_string(top)) << step;
    ASSERT_EQ(trimmed(seen[size_t(step) + 1].row_text(24)), "Line " + std::to_string(top + 22)) << step;
  }
  EXPECT_EQ(trimmed(seen[1].text(1, 2, 78)), "*** End of Report ***");
  EXPECT_EQ(message(), "*** Start of Report ***");
}

TEST_F(ViewerTest, TheHelpWindowOpensOnF1AndAnyKeyRestoresTheScreen) {
  view(report_of(numbered_lines(40)), {key::f(1), 'x'});
  const std::vector<screen::Grid>& seen = screens_seen();
  // The screens are the report before F1, the help window, and the report again after the x.
  ASSERT_EQ(seen.size(), 3u);
  const screen::Grid& help = seen[1];
  expect_cells(help, Cells{3, 17, "\xDA", 0x2F});
  expect_cells(help, Cells{3, 39, "Help", 0x2F});
  expect_cells(help, Cells{22, 17, "\xC0", 0x2F});
  expect_cells(help, Cells{5, 21, "Up", 0x2E});
  expect_cells(help, Cells{5, 27, "(\x18)", 0x2E});
  expect_cells(help, Cells{5, 33, "Move up one Line", 0x21});
  expect_cells(help, Cells{13, 20, "^PgUp", 0x2E});
  expect_cells(help, Cells{17, 20, "^N", 0x2E});
  expect_cells(help, Cells{17, 33, "Next occurance (Search again)", 0x21});
  expect_cells(help, Cells{19, 21, "Esc", 0x2E});
  expect_cells(help, Cells{21, 27, "^ means press with [", 0x21});
  expect_cells(help, Cells{21, 47, "Ctrl", 0x2E});
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(help.at(row, 31).ch, 0xB3) << row;
  EXPECT_EQ(help.at(23, 40).attr, 0x07);  // shadow below
  // The shadow changes only the colour; the character of the report stays readable in it.
  EXPECT_EQ(help.at(23, 40).ch, seen[0].at(23, 40).ch);
  EXPECT_EQ(help.at(10, 65).attr, 0x07);  // shadow to the right
  EXPECT_EQ(help.at(23, 17), seen[0].at(23, 17));  // the corners keep what lies under
  EXPECT_EQ(help.at(3, 65), seen[0].at(3, 65));
  // Every cell is compared, attributes included, so a shadow left behind in row 23 or column 65
  // would be caught.
  for (int row = 1; row <= screen::kRows; ++row)
    for (int col = 1; col <= screen::kCols; ++col) ASSERT_EQ(seen[2].at(row, col), seen[0].at(row, col));
}

TEST_F(ViewerTest, LeavingGivesBackTheScreenItCovered) {
  screen::Window under(1, 1, screen::kRows, screen::kCols, 0x70, false);
  under.show(12, 30, "the menu underneath", 0x1E);
  // This is a copy, taken before the viewer draws on the live grid.
  const screen::Grid before = screen::grid();
  view(report_of(numbered_lines(40)), {key::PgDn});
  for (int row = 1; row <= screen::kRows; ++row)
    for (int col = 1; col <= screen::kCols; ++col) ASSERT_EQ(screen::grid().at(row, col), before.at(row, col));
}

TEST_F(ViewerTest, AReportThatCannotBeOpenedReturnsAtOnce) {
  // On Linux a plain read-only open of a directory can succeed and only reading it fails, so a
  // folder is a different case from a missing name.
  std::filesystem::create_directory("FOLDER");
  for (const char* name : {"NOSUCH.TXT", "FOLDER"}) {
    SCOPED_TRACE(name);
    const Outcome outcome = run([&] { VIEW_(name); });
    EXPECT_FALSE(outcome.waiting);
    EXPECT_TRUE(screens_seen().empty());
    EXPECT_TRUE(index_files().empty());
  }
}

TEST_F(ViewerTest, TheIndexFileIsGoneAfterEveryWayOut) {
  for (int leave : {key::Esc, key::CtrlEsc}) {
    SCOPED_TRACE(leave);
    write_file(kReport, report_of(numbered_lines(100)));
    // view() would add an Esc of its own, so the keys are pressed here, with the way out as the
    // last one.
    press({key::PgDn, leave});
    EXPECT_FALSE(run([] { VIEW_(kReport); }).waiting);
    EXPECT_TRUE(index_files().empty());
    EXPECT_TRUE(exists(kReport));  // the caller deletes the report
  }
  // The script running out unwinds through the viewer as any exception would.
  press({key::PgDn});
  EXPECT_TRUE(run([] { VIEW_(kReport); }).waiting);
  EXPECT_TRUE(index_files().empty());
}

// A file size limit makes the index file's writes fail, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ kills the process when a write passes the limit. With the signal ignored,
    // the write fails with an error that the program can handle.
    previous_signal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes first: with the signal's old action back while the limit still held, a write
    // past it could end the test program.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  sighandler_t previous_signal_;
};

TEST_F(ViewerTest, AnIndexWriteErrorEndsTheProgramThroughChkerrAndDeletesTheIndex) {
  // Enough lines that the index is written to its file while indexing.
  write_file(kReport, report_of(std::vector<std::string>(400000, "x")));
  Outcome outcome;
  {
    // The report takes three bytes a line, 1,200,000 in all, and the limit is 262,144, so the
    // report has to be written before the limit is set. The limit applies to each file by itself,
    // which leaves room for a short ERROR.LOG.
    FileSizeLimit limit(256 << 10);
    // The x is for the wait at the error message, which is the last screen seen.
    press({key::CtrlPgDn, 'x'});
    outcome = run([] { VIEW_(kReport); });
  }
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(trimmed(last_screen().text(18, 12, 40)).find("VIEW_/620"), std::string::npos);
  EXPECT_NE(read_file("ERROR.LOG").find("VIEW_/620"), std::string::npos);
  EXPECT_TRUE(index_files().empty());
}

}  // namespace
}  // namespace kel::reports

// The run frame: what a run writes and shows from start to end, aborts, pauses,
// group breaks, destination names and failures.
#include "reports/report_frame.h"

#include <gtest/gtest.h>

#include "reports/listings.h"
#include "reports/report_bytes.h"
#include "reports/report_fixture.h"
#include "reports/reports.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"
#include "services/screen/window.h"
#include "dialogs/status_line.h"

namespace kel::reports::testing {
namespace {

// Runs whole reports to disk and checks three things together: the bytes written, the screens
// shown and the values left in the shared data. Keys have to be queued before a run starts,
// because the run itself reads them.
class FrameTest : public ReportTest {
 protected:
  // The codes go in out of alphabetical order, one of them in lower case, so order of entry cannot
  // pass for sorted order. The records stay for the whole test, so tests that loop over cases call
  // this once, before the loop.
  void add_categories() {
    add_cat("WP", "Word Processing");
    add_cat("DB", "Data Base");
    add_cat("gr", "Graphics");
    add_cat("UT", "Utilities");
  }
};

TEST_F(FrameTest, AnEmptyFileGivesOnePageAndNoProgressLine) {
  // The report is produced first, because the checks below look at what the run left behind: a
  // blank status line, a closed status screen and an action code of 0.
  EXPECT_TRUE(same_bytes(produce_to_disk(swcatl_report()), golden("swcatl_empty")));
  EXPECT_EQ(trim(dialogs::status_text()), "");
  EXPECT_FALSE(dialogs::status_screen_open());
  EXPECT_EQ(data::ACTION_CODE, 0);
}

TEST_F(FrameTest, KeysDuringTheRunPauseOrAbort) {
  struct Case {
    const char* name;
    std::vector<int> keys_after_pause;  // the key that interrupts is waiting at the second read
    const char* golden;
    bool paused;
    const char* device = "OUT.TXT";
  };
  // An abort straight away and an abort out of a pause must leave the same bytes, so both share
  // one golden file. A pause that is answered with another key must leave no trace in the report,
  // so that case expects the full listing. NEW.TXT does not exist beforehand, so appending to it
  // gives the plain golden bytes.
  const Case kCases[] = {
      {"Ctrl-Esc aborts before the record just read is printed", {}, "swcatl_cancelled", false},
      {"another key pauses; Ctrl-Esc then aborts", {key::CtrlEsc}, "swcatl_cancelled", true},
      {"another key pauses; any key then goes on", {'y'}, "swcatl", true},
      {"the notice goes to a file named with +, as the report did",
       {},
       "swcatl_cancelled",
       false,
       "+NEW.TXT"},
  };
  add_categories();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The key code is shared state that outlives a run. Setting it to 0 keeps the key that ended
    // one case from being taken for a key of the next.
    screen::set_keycode(0);
    keys().press_after_polls(c.paused ? 'x' : key::CtrlEsc, 1);
    for (int k : c.keys_after_pause) keys().press(k);
    EXPECT_TRUE(same_bytes(produce_to_disk(swcatl_report(), c.device), golden(c.golden)));
    // An empty queue shows that the run took the interrupting key and, after a pause, the answer
    // too. A key left over would interrupt the next case.
    EXPECT_EQ(keys().pending(), 0u);
    // The prompt has to be missing as well as present: Ctrl-Esc as the first key aborts without
    // asking.
    EXPECT_EQ(shows(last_screen(), center("[Ctrl-Esc] to abort.  Any other key to continue.", 80)), c.paused);
  }
}

TEST_F(FrameTest, TheProgressLineCountsRecordsProcessedAndPrinted) {
  EXPECT_EQ(progress_text(12, 3, 3), "12 Records, 3 Processed, 3 Printed,  [Ctrl-Esc] to Abort");
  EXPECT_EQ(progress_text(1234567, 1000, 999),
            "1,234,567 Records, 1,000 Processed, 999 Printed,  [Ctrl-Esc] to Abort");

  // Twelve records with the codes AA to LL and blank descriptions, enough for the run to be
  // stopped well before the end.
  for (char c = 'A'; c < 'A' + 12; ++c) add_cat(std::string(2, c), "");
  // The key is seen right after the fourth record was read, before it counts as printed.
  keys().press_after_polls(key::CtrlEsc, 3);
  // The bytes are ignored here; the run is made for the screen it leaves. Three polls pass without
  // a key and the fourth sees Ctrl-Esc, so four records are processed and three printed.
  produce_to_disk(swcatl_report());
  const screen::Grid& seen = last_screen();
  EXPECT_EQ(seen.row_text(25), center("12 Records, 4 Processed, 3 Printed,  [Ctrl-Esc] to Abort", 80));
  EXPECT_EQ(seen.at(25, 1).attr, 0x70);
}

// The progress line lies on row 25 while the report runs; when the run ends the
// row shows again what stood there (the main menu's notice), whether the report
// ran to its end or was aborted.
TEST_F(FrameTest, RowTwentyFiveShowsAgainWhatStoodThereOnceTheRunEnds) {
  for (char c = 'A'; c < 'A' + 12; ++c) add_cat(std::string(2, c), "");
  // The window's attribute 0x17 differs from the 0x70 of the progress line, so a run that put back
  // the text but not the colours would fail the check below.
  screen::Window beneath(25, 1, 1, 80, 0x17, false);
  beneath.show(1, 9, "Choose with the arrows or first letter, Enter to run, Esc to quit");
  // Taken after the text is shown and before the first run, so both passes are compared with the
  // same untouched row.
  const std::string before = screen::grid().row_text(25);
  for (bool aborted : {false, true}) {
    SCOPED_TRACE(aborted ? "aborted" : "to its end");
    if (aborted) keys().press_after_polls(key::CtrlEsc, 3);
    produce_to_disk(swcatl_report());
    EXPECT_EQ(screen::grid().row_text(25), before);
    EXPECT_EQ(screen::grid().at(25, 1).attr, 0x17);
  }
}

TEST_F(FrameTest, DestinationNames) {
  struct Case {
    const char* name;
    std::string device;  // REPORT_DEVICE as the user left it
    std::string file;    // the file written
    std::string before;  // what the file held
    std::string prefix;  // kept before the report
  };
  const std::string k30 = "REPORT-WITH-A-LONG-NAME.LISTNG";
  const Case kCases[] = {
      {"a name is emptied and written", "OUT.TXT", "OUT.TXT", "old", ""},
      {"a name that begins with + is appended to twice", "+OUT.TXT", "OUT.TXT", "old", "old"},
      {"a name of 30 characters keeps its last one", k30, k30, "", ""},
  };
  add_categories();
  // Guards the case itself: with a shorter name, the loss of the thirtieth character would go
  // unnoticed.
  ASSERT_EQ(k30.size(), 30u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The file exists before each run, even where it is empty, so the old content must be either
    // replaced or kept in front, as the prefix says.
    write_file(c.file, c.before);
    data::REPORT_DEVICE = c.device;
    produce_report(swcatl_report(), false);
    EXPECT_TRUE(same_bytes(read_file(c.file), c.prefix + golden("swcatl")));
    // The run must leave the user's entry alone, a leading + included. The field is 30 characters
    // wide, so "OUT.TXT" comes back with 23 blanks after it.
    EXPECT_EQ(data::REPORT_DEVICE.view(), pad(c.device, 30));
  }
}

TEST_F(FrameTest, AReadErrorInsideTheReportGoesToChkerr) {
  add_categories();
  // The file is closed under the report after its second record, as a failing
  // disk would take it away.
  ReportDef def = swcatl_report();
  // The hook is set on this test's own copy of the definition and refers to the local counter, so
  // the definition must not be used after the test returns.
  int reads = 0;
  def.after_read = [&reads] {
    if (++reads == 2) data::cat_file().close();
  };
  keys().press('x');
  data::REPORT_DEVICE = "OUT.TXT";
  // The error ends the program with code 1. Calling through run() turns that exit into an Outcome
  // the test can inspect, and the key queued above answers the error screen.
  const Outcome outcome = run([&] { produce_report(def, false); });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(read_file("ERROR.LOG").find("FILE NOT OPEN"), std::string::npos);
  EXPECT_TRUE(shows(last_screen(), "An unexpected error has occurred."));
}

TEST_F(FrameTest, ADestinationThatCannotBeWrittenIsToldNotLost) {
  struct Case {
    const char* name;
    const char* device;
    const char* told;
  };
  // The failures come at different moments. A missing folder fails when the file is opened,
  // whereas /dev/full opens normally and refuses the data written to it. Both have to reach the
  // user as a notice.
  const Case kCases[] = {
      {"a folder that does not exist", "no-such-folder/OUT.TXT", "Cannot write to no-such-folder/OUT.TXT:"},
      {"a full disk", "/dev/full", "Cannot write to /dev/full: No space left on"},
      {"Disk with no name", "", "Cannot write the report: no file name given"},
  };
  add_categories();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    keys().press('x');
    data::REPORT_DEVICE = c.device;
    const Outcome outcome = run([] { produce_report(swcatl_report(), false); });
    // The single queued key must be enough to dismiss the notice. Unlike a read error, a bad
    // destination does not end the program, so there is no exit code either.
    EXPECT_FALSE(outcome.waiting);
    EXPECT_FALSE(outcome.exit_code);
    EXPECT_TRUE(shows(last_screen(), c.told));
    EXPECT_EQ(data::ACTION_CODE, 0);
    EXPECT_FALSE(dialogs::status_screen_open());
  }
}

TEST_F(FrameTest, TheDestinationWindowDecidesWhetherAndWhereTheReportRuns) {
  add_categories();
  struct Case {
    const char* name;
    std::vector<int> keys;
    int16_t action_code;
    // Stands for the report having run: it also decides the expected page count and whether the
    // title must have been on a screen.
    bool status_opened;
  };
  const Case kCases[] = {
      {"Esc: nothing is opened or printed", {key::Esc}, 2, false},
      // The viewer shows the report until Esc; the file is deleted after it.
      {"Screen: viewed, then deleted", {'S', key::Enter, key::Enter, key::Esc}, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) keys().press(k);
    // Reset so that a count left by an earlier case cannot pass for a page of this one: it must
    // stay 0 after Esc and reach 1 after a run.
    data::REPORT_PAGE = 0;
    // The list of screens grows through the whole test, so the search below starts at the first
    // screen that belongs to this case.
    const size_t seen_before = screens_seen().size();
    const Outcome outcome = run([] { SWCATL(); });
    EXPECT_FALSE(outcome.exit_code || outcome.waiting);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(data::ACTION_CODE, c.action_code);
    EXPECT_EQ(data::REPORT_PAGE, c.status_opened ? 1 : 0);
    EXPECT_FALSE(exists("$TReport.TMP"));
    bool viewed = false;
    for (size_t i = seen_before; i < screens_seen().size(); ++i)
      viewed |= shows(screens_seen()[i], "Software Category Codes");
    EXPECT_EQ(viewed, c.status_opened);
  }
}

// Two group levels over the installations, ordered by system and then software.
class GroupTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The first pair is spelled out so that the list's element type can be deduced; the others
    // convert to it. Software A is on both systems, so a group is told apart by its system as well
    // as its software.
    for (auto [software, system] : {std::pair{"A", "S1"}, {"B", "S1"}, {"A", "S2"}}) {
      data::sbs_file().clear();
      data::SBS.SOFTWARE = software;
      data::SBS.SYSTEMID = system;
      data::sbs_file().add();
      ASSERT_EQ(records::errorcode(), 0);
    }
  }

  // Builds a report whose blocks are one line each, so every line of output can be traced to one
  // header, detail or footer. The outer level comes first in the groups; a page length of 0 turns
  // paging off.
  ReportDef two_levels(bool new_page_per_system, int page_length) {
    using data::SBS;
    // The field is a view into the shared record buffer, not a fixed text, so it shows whatever
    // record was read last. The slots read the same buffer when a block is rendered.
    GroupLevel system{.field = SBS.SYSTEMID.view(),
                      .header = Block({at({{1, "H1"}})}, {copied(1, 4, SBS.SYSTEMID, 2)}),
                      .footer = Block({at({{1, "f1"}})}, {copied(1, 4, SBS.SYSTEMID, 2)}),
                      .new_page = new_page_per_system};
    GroupLevel software{.field = SBS.SOFTWARE.view(),
                        .header = Block({at({{1, "H2"}})}, {copied(1, 4, SBS.SOFTWARE, 1)}),
                        .footer = Block({at({{1, "f2"}})}, {copied(1, 4, SBS.SOFTWARE, 1)})};
    return {.title = "Groups",
            .file = data::sbs_file,
            .record = &data::SBS,
            .key = data::SBS_KEY::BY_SYSTEMID,
            .page_length = page_length,
            .page_header = Block({"P"}),
            .page_footer = Block::bytes("\f", 0),
            .detail = Block({at({{1, "d"}})}, {copied(1, 3, SBS.SOFTWARE, 1)}),
            .groups = {system, software}};
  }
};

// Joins the images of one-line blocks: each text is followed by CR LF CR, so "d A" becomes "d
// A\r\n\r".
std::string lines(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* t : texts) out += std::string(t) + "\r\n\r";
  return out;
}

TEST_F(GroupTest, FootersShowTheLastRecordPrintedAndHeadersTheNewOne) {
  const std::string page = "P\r\n\r";
  const std::string s1 = lines({"H1 S1", "H2 A", "d A", "f2 A", "H2 B", "d B", "f2 B", "f1 S1"});
  const std::string s2 = lines({"H1 S2", "H2 A", "d A", "f2 A", "f1 S2"});
  struct Case {
    const char* name;
    bool new_page;
    int page_length;
    std::string bytes;
  };
  // With 20 lines to a page, S1 uses 8 and leaves 12 line feeds of fill, and S2 uses 5 and leaves
  // 15. The page header P is not counted. A lone CR is the image of a block with zero lines.
  const Case kCases[] = {
      {"groups run on", false, 0, "\r" + page + s1 + s2 + "\r" + "\r\f"},
      // Each system starts a page; the last one adds no page of its own.
      {"a new page for each system", true, 20,
       "\r" + page + s1 + "\r" + std::string(12, '\n') + "\f" + page + s2 + "\r" + "\r" +
           std::string(15, '\n') + "\f"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ReportDef def = two_levels(c.new_page, c.page_length);
    EXPECT_TRUE(same_bytes(produce_to_disk(def), c.bytes));
  }
}

}  // namespace
}  // namespace kel::reports::testing

// The output engine on small blocks and short pages, where every byte of a page
// break can be counted by hand.
#include "reports/report_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "reports/destination_sink.h"
#include "reports/listings.h"
#include "reports/report_bytes.h"
#include "reports/report_fixture.h"
#include "services/records/error_state.h"

namespace kel::reports::testing {
namespace {

const std::string kHeader = "H\r\n\r";     // a one-line page header
const std::string kFooter = "\r\n\r\f\r";  // the footer image: one empty line, FF
// The end of a page: a CR, one LF for each line the details left unused, then the footer image.
// With 3 lines to a page and one printed, the fill is 2.
std::string footer(int fill) { return "\r" + std::string(size_t(fill), '\n') + kFooter; }

class ReportOutputTest : public ReportTest {
 protected:
  // A report of `page_length` lines per page with a one-line header, the form-feed
  // footer and the details given, to "OUT.TXT".
  std::string print(int page_length, const std::vector<const Block*>& details,
                    std::string_view device = "OUT.TXT", int16_t* line = &data::REPORT_LINE,
                    int16_t* page = &data::REPORT_PAGE) {
    // The sink is opened before the output and closed after it, since closing the output still
    // writes the last page's fill and footer. The file is read back once both are closed. EXPECT
    // is used because ASSERT needs a function that returns void.
    DestinationSink sink(device, false);
    EXPECT_EQ(sink.open(), "");
    // The layout keeps pointers to the two blocks and the counters, so they must outlive the
    // output. The blocks are members of the fixture for that reason; the counters may be null.
    ReportLayout layout{page_length, &header_, &footer_, line, page};
    ReportOutput output(layout, sink);
    output.open();
    for (const Block* b : details) output.print(*b);
    output.close();
    EXPECT_EQ(sink.close(), "");
    return read_file(destination_name(device));
  }

  Block header_{{"H"}};
  Block footer_ = Block::bytes(kFooter, 1);
};

TEST_F(ReportOutputTest, PagesBreakWhenABlockDoesNotFit) {
  const Block one({"D"});
  const Block four({"1", "2", "3", "4"});
  const Block none;
  const std::string d = "D\r\n\r", d4 = "1\n\r2\n\r3\n\r4\r\n\r";
  struct Case {
    const char* name;
    int page_length;
    std::vector<const Block*> blocks;
    std::string bytes;
    // The line ends one past the last page's lines, header, details, fill and footer together. For
    // a full page of 3 that is 1 + 3 + 0 + 1, plus one, which gives 6.
    int pages, line;
  };
  // The page length covers the details alone, not the header or footer. With 5 lines to a page, a
  // 4-line block leaves 1, so the next block moves to page 2 and both pages end with a fill of 1.
  const Case kCases[] = {
      {"exactly P one-line details fill the page",
       3,
       {&one, &one, &one},
       kHeader + d + d + d + footer(0),
       1,
       6},
      {"detail P+1 starts page 2 after a footer with no fill",
       3,
       {&one, &one, &one, &one},
       kHeader + d + d + d + footer(0) + kHeader + d + footer(2),
       2,
       6},
      {"a 4-line detail that would cross the page moves whole",
       5,
       {&four, &four},
       kHeader + d4 + footer(1) + kHeader + d4 + footer(1),
       2,
       8},
      {"a zero-line block never breaks a full page",
       2,
       {&one, &one, &none},
       kHeader + d + d + "\r" + footer(0),
       1,
       5},
      {"no paging with page length 0",
       0,
       {&one, &one, &one, &one},
       kHeader + d + d + d + d + footer(0),
       1,
       7},
      {"an empty report fills its one page", 3, {}, kHeader + footer(3), 1, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_bytes(print(c.page_length, c.blocks), c.bytes));
    EXPECT_EQ(data::REPORT_PAGE, c.pages);
    EXPECT_EQ(data::REPORT_LINE, c.line);
  }
}

TEST_F(ReportOutputTest, APlusAppendsAStarSkipsTheLastFooter) {
  const Block one({"D"});
  write_file("OUT.TXT", "old");
  // The blanks after the + are not part of the name: the report lands in OUT.TXT, behind the old
  // text.
  EXPECT_EQ(print(3, {&one}, "+  OUT.TXT"), "old" + kHeader + "D\r\n\r" + footer(2));
  EXPECT_EQ(print(3, {&one}, "OUT.TXT"), kHeader + "D\r\n\r" + footer(2));
  // The star leaves out both the fill and the footer, so the file ends right after the detail.
  // This run also keeps no counters.
  EXPECT_EQ(print(3, {&one}, "*OUT.TXT", nullptr, nullptr), kHeader + "D\r\n\r");
}

TEST_F(ReportOutputTest, ADestinationThatCannotBeOpenedIsAFailure) {
  // Opening a pipe for writing when nobody reads it fails with ENXIO only if the open does not
  // block; a blocking open would hang the test here.
  mkfifo("fifo", 0600);
  struct Case {
    const char* device;
    int failure;
    const char* message;
  };
  const Case kCases[] = {
      {"no-such-folder/OUT.TXT", ENOENT, "Cannot write to no-such-folder/OUT.TXT: No such file or directory"},
      {"fifo", ENXIO, "Cannot write to fifo: No such device or address"},  // nobody reads it
      {"", ENOENT, "Cannot write the report: no file name given"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    DestinationSink sink(c.device, false);
    EXPECT_EQ(sink.open(), c.message);
    // The missing folder and the empty name share ENOENT and differ only in the message, so both
    // values are checked.
    EXPECT_EQ(sink.failure(), c.failure);
    EXPECT_NE(records::errorcode(), 0);
  }
}

TEST_F(ReportOutputTest, AWriteFailureIsKept) {
  const Block one({"D"});
  // This device opens without error and refuses the data, so the failure can only show up after
  // open() has succeeded.
  DestinationSink sink("/dev/full", false);
  ASSERT_EQ(sink.open(), "");
  ReportLayout layout{3, &header_, &footer_, nullptr, nullptr};
  ReportOutput output(layout, sink);
  output.open();
  output.print(one);
  output.close();
  // The output reports nothing itself while it prints. The sink remembers the error and hands it
  // over on closing, and failure() still has the code afterwards.
  EXPECT_EQ(sink.close(), "Cannot write to /dev/full: No space left on device");
  EXPECT_EQ(sink.failure(), ENOSPC);
}

// However its name reaches the output, a file of the program is never written: the
// log of the last commits, a link to a data file, the screen's file made a link.
TEST_F(ReportOutputTest, AReportNeverWritesToAFileOfTheProgram) {
  add_cat("DB", "Data Base");
  add_cat("WP", "Word Processing");
  write_file("ERROR.LOG", "a line\r\n");
  std::filesystem::create_symlink("SWCAT010.DAT", "listing.txt");
  // Makes sure that both companion files of the open data file exist; otherwise their cases would
  // compare one missing file with another.
  ASSERT_TRUE(exists("SWCAT010.DAT-wal") && exists("SWCAT010.DAT-shm"));
  struct Case {
    const char* device;
    const char* file;  // what the name leads to
    bool screen;
  };
  const Case kCases[] = {
      {"SWCAT010.DAT-wal", "SWCAT010.DAT-wal", false}, {"+SWCAT010.DAT-shm", "SWCAT010.DAT-shm", false},
      {"./SWCAT010.DAT-wal", "SWCAT010.DAT-wal", false}, {"listing.txt", "SWCAT010.DAT", false},
      {"ERROR.LOG", "ERROR.LOG", false},               {"$TReport.TMP", "SWCAT010.DAT-wal", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    // Made only for the screen case, whose file name is fixed by the program and not typed by the
    // user.
    if (c.screen) std::filesystem::create_symlink(c.file, c.device);
    // Read through the real name, not the link, and just before the run, so that the comparison
    // covers this run alone.
    const std::string before = read_file(c.file);
    keys().press('x');  // for the notice
    data::REPORT_DEVICE = c.device;
    const Outcome outcome = run([&c] { produce_report(swcatl_report(), c.screen); });
    EXPECT_FALSE(outcome.waiting || outcome.exit_code);
    // The notice gives the name without its prefix: "+SWCAT010.DAT-shm" is told as
    // "SWCAT010.DAT-shm".
    EXPECT_EQ(notice(), "Cannot overwrite a data file: " + destination_name(c.device));
    // Compared as a plain condition so that a mismatch does not print binary file contents.
    EXPECT_TRUE(read_file(c.file) == before);
  }
  // Closing and reopening makes the count come from the files on disk, so damage to the data file
  // or its log would show as an error or a missing record.
  data::close_all_files();
  data::cat_file().open();
  ASSERT_EQ(records::errorcode(), 0) << records::error();
  EXPECT_EQ(data::cat_file().records(), 2);
}

TEST(PageHeaderTime, TwelveHourClockHourRightAligned) {
  struct Case {
    int hour, minute;
    const char* text;
  };
  // Both ends of each half day are covered: hour 0 and hour 12 are written as 12, and 14 becomes
  // 2. A one-digit hour gets a leading blank, so the text is 7 characters wide throughout.
  const Case kCases[] = {{0, 0, "12:00AM"},  {0, 59, "12:59AM"}, {9, 5, " 9:05AM"},  {11, 59, "11:59AM"},
                         {12, 0, "12:00PM"}, {14, 7, " 2:07PM"}, {23, 59, "11:59PM"}};
  for (const Case& c : kCases)
    EXPECT_EQ(format_time_ampm(c.hour, c.minute), c.text) << c.hour << ":" << c.minute;
}

}  // namespace
}  // namespace kel::reports::testing

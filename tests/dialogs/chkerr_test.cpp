#include "dialogs/chkerr.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "services/fixed_string.h"
#include "data/records.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/screen/keys.h"
#include "support/screen_cells.h"
#include "shell/shell_fixture.h"

namespace kel::dialogs {
namespace {

using test_support::Cells;
using test_support::expect_cells;
using test_support::repeat;

constexpr int32_t k5March1993 = 70194;

class ChkerrTest : public shell::testing::ShellTest {
 protected:
  // CHKERR after a failed operation with `code`, at `clock`, any key at the box.
  Outcome fail(int code, Clock clock, std::string_view location = "") {
    fix_clock(clock);
    records::set_error(code);
    keys().press('x');
    return run([&] { CHKERR(location); });
  }
};

TEST_F(ChkerrTest, NoPendingErrorDoesNothing) {
  records::clear_error();
  const screen::Grid before = screen::grid();
  const Outcome outcome = run([] { CHKERR("VIEW_/177"); });
  EXPECT_FALSE(outcome.waiting);
  EXPECT_FALSE(outcome.exit_code);
  EXPECT_FALSE(exists("ERROR.LOG"));
  EXPECT_EQ(keys().beeps(), 0);
  for (int row = 1; row <= screen::kRows; ++row) EXPECT_EQ(screen::grid().row_text(row), before.row_text(row));
}

TEST_F(ChkerrTest, TheLogLineLaysOutDateTimeCodeTextAndLocation) {
  struct Case {
    const char* name;
    int code;
    Clock clock;
    const char* location;
    std::string line;
  };
  const Case kCases[] = {
      {"a report's error", 35, {k5March1993, 14, 7, 30}, "",
       std::string("93/03/0514:07\x23\x00RECORD NOT FOUND", 31)},
      {"the first minute of the day is the 24th hour", 35, {k5March1993, 0, 0, 59}, "",
       std::string("93/03/0524:00\x23\x00RECORD NOT FOUND", 31)},
      {"one minute later it is 00", 35, {k5March1993, 0, 1, 0}, "",
       std::string("93/03/0500:01\x23\x00RECORD NOT FOUND", 31)},
      {"a location keeps the text at its width", 5, {k5March1993 + 1, 9, 30, 0}, "VIEW_/546",
       std::string("93/03/0609:30\x05\x00", 15) + pad("ACCESS DENIED", 32) + "VIEW_/546"},
      {"codes from 73 have one text; both bytes raw", 300, {k5March1993, 23, 59, 0}, "",
       std::string("93/03/0523:59\x2C\x01UNKNOWN ERROR", 28)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("ERROR.LOG");
    const Outcome outcome = fail(c.code, c.clock, c.location);
    ASSERT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(read_file("ERROR.LOG"), c.line + "\r\n");
  }
}

TEST_F(ChkerrTest, TheLogIsAppendedToAndNeverTruncated) {
  write_file("ERROR.LOG", "an older line\r\n");
  ASSERT_EQ(fail(35, {k5March1993, 14, 7, 0}).exit_code, 1);
  ASSERT_EQ(fail(36, {k5March1993 + 1, 8, 0, 0}, "SHWCNCL_/29").exit_code, 1);
  EXPECT_EQ(read_file("ERROR.LOG"),
            "an older line\r\n" + std::string("93/03/0514:07\x23\x00RECORD NOT FOUND\r\n", 33) +
                std::string("93/03/0608:00\x24\x00", 15) + pad("INVALID DATA FILE", 32) +
                "SHWCNCL_/29\r\n");
}

// A child process ends with CHKERR's exit code, on its own terminal and directory.
TEST_F(ChkerrTest, TwoFailingRunsLeaveTwoLinesTheOlderFirst) {
  for (int day : {k5March1993, k5March1993 + 1}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int code = 9;
      try {
        fix_clock(Clock{day, 10, 0, 0});
        records::set_error(34);
        screen::use_headless().press(key::Enter);
        CHKERR();
      } catch (const ProgramEnd& end) {
        code = end.exit_code;
      }
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
  EXPECT_EQ(read_file("ERROR.LOG"), std::string("93/03/0510:00\x22\x00" "END OF FILE\r\n"
                                                "93/03/0610:00\x22\x00" "END OF FILE\r\n",
                                                56));
}

TEST_F(ChkerrTest, TheStopBoxShowsTheErrorAndWaitsForAnyKey) {
  fix_clock(Clock{k5March1993, 14, 7, 0});
  records::set_error(35);
  const Outcome waiting = run([] { CHKERR("VIEW_/620"); });
  ASSERT_TRUE(waiting.waiting);
  EXPECT_EQ(keys().beeps(), 3);
  const screen::Grid& g = last_screen();
  const std::string block = "\xDB";
  const Cells kCells[] = {
      {4, 11, "\xC9" + repeat(58, '\xCD') + "\xBB", 0x4B},
      {5, 11, "\xBA", 0x4B},
      {5, 70, "\xBA", 0x4B},
      {22, 11, "\xC8" + repeat(58, '\xCD') + "\xBC", 0x4B},
      {6, 20, block, 0x4E},    // the banner's first and last columns
      {10, 62, "\xDF", 0x4E},  // the dot of the "!"
      {13, 17, "An unexpected error has occurred.  Write down the", 0x4F},
      {14, 18, "information contained in the box below and call", 0x4F},
      {15, 16, "the support telephone number listed in your manual.", 0x4F},
      {16, 19, test_support::frame_top(44), 0x4F},
      {17, 21, center("RECORD NOT FOUND", 40), 0x4F},
      {18, 21, center("VIEW_/620", 40), 0x4F},
      {19, 19, test_support::frame_bottom(44), 0x4F},
      {21, 27, "Press any key to exit to DOS", 0x4E},
  };
  for (const Cells& c : kCells) expect_cells(g, c);
  // Block letters only: full blocks, the one half block, blanks.
  for (int row = 6; row <= 10; ++row)
    for (int col = 20; col <= 62; ++col) {
      const uint8_t ch = g.at(row, col).ch;
      EXPECT_TRUE(ch == 0xDB || ch == 0xDF || ch == ' ') << row << "," << col;
    }
  EXPECT_EQ(g.at(6, 62).ch, 0xDB);

  for (int k : {int(key::Esc), int(key::Enter), int(' ')}) {
    records::set_error(35);
    keys().press(k);
    EXPECT_EQ(run([] { CHKERR(); }).exit_code, 1) << "key " << k;
  }
}

// With the data on a server, what the server (or libpq) said is in the box and in
// the log, not only the code's text.
TEST_F(ChkerrTest, TheServersWordsAreShownAndLogged) {
  fix_clock(Clock{k5March1993, 14, 7, 0});
  records::use_database("host=/nowhere/kelvanor dbname=inventory");
  data::cat_file().open();
  ASSERT_EQ(records::errorcode(), records::kPathNotFound);
  const std::string words = records::server_message();
  ASSERT_NE(words.find("/nowhere/kelvanor"), std::string::npos) << words;
  const Outcome waiting = run([] { CHKERR("VIEW_/620"); });
  records::use_database("");
  ASSERT_TRUE(waiting.waiting);
  const screen::Grid& g = last_screen();
  std::string shown;
  for (int row = 20; row <= 23; ++row) shown += std::string(trim(g.row_text(row).substr(12, 56))) + " ";
  EXPECT_NE(shown.find("connection to server on socket \"/nowhere/kelvanor/.s.PGSQL"), std::string::npos) << shown;
  EXPECT_NE(shown.find("failed: No such file or directory"), std::string::npos) << shown;
  expect_cells(g, {17, 21, center("PATH NOT FOUND", 40), 0x4F});
  expect_cells(g, {24, 27, "Press any key to exit to DOS", 0x4E});
  EXPECT_EQ(read_file("ERROR.LOG"), std::string("93/03/0514:07\x03\x00", 15) + pad("PATH NOT FOUND", 32) +
                                        pad("VIEW_/620", 40) + words + "\r\n");
}

TEST_F(ChkerrTest, ALogThatCannotBeOpenedKeepsItsLinesAndTheRunStillEnds) {
  if (geteuid() == 0) GTEST_SKIP() << "root can read a write-only file";
  write_file("ERROR.LOG", "an older line\r\n");
  std::filesystem::permissions("ERROR.LOG", std::filesystem::perms::owner_read);
  EXPECT_EQ(fail(35, {k5March1993, 14, 7, 0}).exit_code, 1);
  std::filesystem::permissions("ERROR.LOG", std::filesystem::perms::owner_all);
  EXPECT_EQ(read_file("ERROR.LOG"), "an older line\r\n");
}

// A log name that leads elsewhere would put the line inside whatever it leads to:
// the line is lost, the box says so, and the file it leads to is as it was.
TEST_F(ChkerrTest, ALogNameLeadingToADataFileOrThroughALinkIsRefusedInWords) {
  struct Case {
    const char* name;
    void (*make)();
    const char* words;
  };
  const Case kCases[] = {
      {"a symbolic link to a data file", [] { std::filesystem::create_symlink("SWCAT010.DAT", "ERROR.LOG"); },
       "ERROR.LOG is a symbolic link: the error was not logged"},
      {"a hard link to a data file", [] { std::filesystem::create_hard_link("SWCAT010.DAT", "ERROR.LOG"); },
       "ERROR.LOG is one of the data files: the error was not logged"},
      {"a hard link to a data file's log", [] { std::filesystem::create_hard_link("SWCAT010.DAT-wal", "ERROR.LOG"); },
       "ERROR.LOG is one of the data files: the error was not logged"},
      {"a symbolic link to a plain file", [] { std::filesystem::create_symlink("other.txt", "ERROR.LOG"); },
       "ERROR.LOG is a symbolic link: the error was not logged"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"ERROR.LOG", "SWCAT010.DAT", "SWCAT010.DAT-wal", "other.txt"}) {
      std::filesystem::remove(name);
      if (name != std::string("ERROR.LOG")) write_file(name, std::string(name) + " as it was");
    }
    c.make();
    fix_clock(Clock{k5March1993, 14, 7, 0});
    records::set_error(35);
    const Outcome waiting = run([] { CHKERR("VIEW_/620"); });
    ASSERT_TRUE(waiting.waiting);
    expect_cells(last_screen(), {20, 13, center(c.words, 56), 0x4F});
    for (const char* name : {"SWCAT010.DAT", "SWCAT010.DAT-wal", "other.txt"})
      EXPECT_EQ(read_file(name), std::string(name) + " as it was");
  }
}

}  // namespace
}  // namespace kel::dialogs

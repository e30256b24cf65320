// kelvanor import: every row checked by the forms' rules, all or nothing written.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_fixture.h"
#include "support/wait_until.h"

extern char** environ;

namespace kel::cli::testing {
namespace {

class ImportTest : public CliTest {
 protected:
  // The five data files, empty, in directory `dir` beside the current one.
  static void make_empty_files(const std::string& dir) {
    data::close_all_files();
    std::filesystem::create_directory(dir);
    std::filesystem::current_path(dir);
    for (records::IndexedFile* file : data::data_files()) file->create();
    data::close_all_files();
    std::filesystem::current_path("..");
  }
  static int64_t records_of(records::IndexedFile& (*file)()) {
    reopen();
    return file().records();
  }
  // A header and 1,000 good software rows with what a spreadsheet writes: a byte
  // order mark, CRLF line ends, quotes and commas inside fields, columns in an
  // order of their own. Row i is on line i + 2.
  static std::string good_software_rows() {
    std::string csv = "\xEF\xBB\xBF" "CATEGORY,NICKNAME,PRODUCT,LICENSE,USERS,AUTHOR,PURCHASEDATE,PURCHASECOST\r\n";
    for (int i = 0; i < 1000; ++i) {
      csv += "WP,P" + std::to_string(i) + ",\"Word, \"\"the\"\" " + std::to_string(i) + "\",N,25,MSOFT," +
             (i % 2 ? "1993-03-05" : "03/05/93") + ",1234\r\n";
    }
    return csv;
  }
};

TEST_F(ImportTest, ExportThenImportIntoEmptyFilesGivesTheSameRecords) {
  add_sound_inventory();
  add_package("WP51", "WordPerfect, \"5.1\"", 'c', 10, "BORLAND", "WP", 36528, 9999);
  const char* kTables[] = {"categories", "publishers", "software", "systems", "installations"};
  for (const char* t : kTables) ASSERT_EQ(kelvanor(std::string("export ") + t + ".csv -t " + t).exit_code, 0);
  make_empty_files("copy");
  for (const char* t : kTables) {
    SCOPED_TRACE(t);
    const Result r = kelvanor(std::string("--dir copy import ") + t + ".csv --table " + t);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(kelvanor(std::string("--dir copy export again.csv -t ") + t).exit_code, 0);
    EXPECT_EQ(read_file("again.csv"), read_file(std::string(t) + ".csv"));
  }
}

TEST_F(ImportTest, OneBadRowAmongAThousandIsToldAndNothingIsWritten) {
  add_cat("WP", "Word Processing");
  add_pub("MSOFT", "Microsoft");
  add_package("OLD", "On file already", 'S', 0, "MSOFT", "WP");
  struct Case {
    const char* row;     // replaces row 500 (line 502)
    const char* told;    // after "in.csv:502: "
  };
  const Case kCases[] = {
      {"WP,P7,Twice,S,0,MSOFT,,", "BY_NICKNAME: the same key as line 9"},
      {"WP,old,Again,S,0,MSOFT,,", "NICKNAME: must be in capitals"},
      {"WP,OLD,Again,S,0,MSOFT,,", "BY_NICKNAME: a record with this key is on file already"},
      {"XX,P500,Lost,S,0,MSOFT,,", "CATEGORY: category \"XX\" is not on file"},
      {"WP,P500,Mine,S,0,NOBODY,,", "AUTHOR: publisher \"NOBODY\" is not on file"},
      {"WP,P500,Many,N,1000,MSOFT,,", "USERS: must be from 0 to 999"},
      {"WP,P500,When,S,0,MSOFT,13/45/93,", "PURCHASEDATE: not a date"},
      {"WP,P500,\"Thirty-one characters, far too long\",S,0,MSOFT,,", "PRODUCT: longer than 30 characters"},
      {"WP,P500,Short,S,0,MSOFT,", "has 7 fields where the header has 8"},
      {"WP,P500,Licence,C,0,MSOFT,,x", "PURCHASECOST: not a whole number"},
      {"WP,P500,Licence,R,0,MSOFT,,", "LICENSE: not a licence code"},
      {"WP,P500,,S,0,MSOFT,,", "PRODUCT: must be filled in"},
  };
  std::string good = good_software_rows();
  const size_t at = good.find("WP,P500,");
  const size_t end = good.find("\r\n", at);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    write_file("in.csv", good.substr(0, at) + c.row + good.substr(end));
    const Result r = kelvanor("import in.csv --table software");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(std::string("in.csv:502: ") + c.told), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 of 1000 rows refused; nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(records_of(data::reg_file), 1);
  }
}

TEST_F(ImportTest, ADryRunWritesNothingEvenWhenEveryRowIsGood) {
  add_cat("WP", "Word Processing");
  add_pub("MSOFT", "Microsoft");
  write_file("in.csv", good_software_rows());
  const Result dry = kelvanor("import in.csv --table software --dry-run");
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_NE(dry.out.find("1000 rows checked"), std::string::npos) << dry.out;
  EXPECT_EQ(records_of(data::reg_file), 0);

  const Result r = kelvanor("import in.csv --table software");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(records_of(data::reg_file), 1000);
  data::REG.NICKNAME = "P7";
  data::reg_file().get(data::REG_KEY::BY_NICKNAME);
  EXPECT_EQ(data::REG.PRODUCT.trimmed(), "Word, \"the\" 7");
  EXPECT_EQ(data::REG.PURCHASEDATE.get(), reports::testing::k5March1993);
  EXPECT_EQ(data::REG.VERSION.trimmed(), "");  // a column the header leaves out
}

TEST_F(ImportTest, AHeaderThatNamesNoFieldIsRefused) {
  write_file("in.csv", "CATEGORY,DESCRIPTION,COLOUR\r\nWP,Word Processing,blue\r\n");
  const Result r = kelvanor("import in.csv --table categories");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("in.csv:1: COLOUR: no such field in categories"), std::string::npos) << r.err;
  EXPECT_EQ(records_of(data::cat_file), 0);
}

TEST_F(ImportTest, AFileThatIsNoCsvIsRefusedWhole) {
  write_file("in.csv", "CATEGORY,DESCRIPTION\r\nWP,Word Processing\r\nDB,\"Data Base\r\n");
  const Result r = kelvanor("import in.csv --table categories");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("in.csv:3: a quoted field is not closed; nothing written"), std::string::npos) << r.err;
  EXPECT_EQ(records_of(data::cat_file), 0);
}

// Text read from the file is shown with the PC's glyphs for control characters, so
// that a file cannot steer the terminal it is reported on.
TEST_F(ImportTest, WhatIsEchoedCannotSteerTheTerminal) {
  write_file("in.csv", "CAT\x1b[2JEGORY,DESCRIPTION\r\nWP,Word Processing\r\n");
  const Result r = kelvanor("import in.csv --table categories");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("in.csv:1: CAT\u2190[2JEGORY: no such field in categories"), std::string::npos) << r.err;
}

TEST_F(ImportTest, AKillDuringALargeImportLeavesTheFilesAsTheyWere) {
  add_cat("WP", "Word Processing");
  add_pub("MSOFT", "Microsoft");
  std::string csv = "SOFTWARE,SYSTEMID\r\n";
  add_many(data::reg_file(), &data::REG, 1000,
           [](int i) { set_package("P" + std::to_string(i), "Package", 'S', 0, "MSOFT", "WP"); });
  add_many(data::use_file(), &data::USE, 100, [](int i) {
    data::USE.SYSTEMID = "S" + std::to_string(i);
    data::USE.DESCRIPTION = "System";
  });
  for (int p = 0; p < 1000; ++p)
    for (int s = 0; s < 100; ++s) csv += "P" + std::to_string(p) + ",S" + std::to_string(s) + "\r\n";
  write_file("in.csv", csv);
  data::close_all_files();

  // The kill falls while the rows are being written: once the log has grown.
  pid_t pid = 0;
  const char* argv[] = {KELVANOR_BINARY, "import", "in.csv", "--table", "installations", nullptr};
  ASSERT_EQ(posix_spawn(&pid, KELVANOR_BINARY, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  bool ended = false;
  const bool grown = test_support::wait_until([&] {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return ended = true;
    std::error_code ec;
    const auto size = std::filesystem::file_size("SWSBS010.DAT-wal", ec);
    return !ec && size >= 256 * 1024;
  });
  if (ended) FAIL() << "the import ended before it could be killed";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(grown) << "the log never grew";

  EXPECT_EQ(records_of(data::sbs_file), 0);
  const Result check = kelvanor("check");
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

}  // namespace
}  // namespace kel::cli::testing

// kelvanor import: every row checked by the forms' rules, all or nothing written.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/cli_fixture.h"
#include "services/records/history_store.h"
#include "services/records/database_setting.h"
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
      {"WP,P7,Twice,S,0,MSOFT,,", "NICKNAME: the same key as line 9"},
      {"WP,old,Again,S,0,MSOFT,,", "NICKNAME: must be in capitals"},
      {"WP,OLD,Again,S,0,MSOFT,,", "NICKNAME: a record with this key is on file already"},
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

// The forms leave a package's category and publisher blank when none is chosen.
TEST_F(ImportTest, ABlankCodeNamesNothing) {
  add_cat("WP", "Word Processing");
  write_file("reg.csv", "NICKNAME,PRODUCT,LICENSE,AUTHOR,CATEGORY\r\nFREE,Freeware,S,,\r\nHALF,Half Known,S,,WP\r\n"
                        "LOST,Lost,S,,XX\r\n");
  const Result refused = kelvanor("import reg.csv --table software");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "kelvanor: reg.csv:4: CATEGORY: category \"XX\" is not on file\n"
                         "kelvanor: reg.csv: 1 of 3 rows refused; nothing written\n");
  write_file("reg.csv", "NICKNAME,PRODUCT,LICENSE,AUTHOR,CATEGORY\r\nFREE,Freeware,S,,\r\nHALF,Half Known,S,,WP\r\n");
  const Result r = kelvanor("import reg.csv --table software");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(records_of(data::reg_file), 2);
}

// With --update a row whose key is on file replaces that record; all rows or none.
TEST_F(ImportTest, UpdateReplacesTheRecordsOnFileAndAddsTheRest) {
  add_sound_inventory();
  ASSERT_EQ(kelvanor("export reg.csv --table software").exit_code, 0);
  // DBASE changed, QPRO as it is, WORD renamed to WORD6 (a new record), NEW added.
  std::string csv = read_file("reg.csv");
  csv.replace(csv.find("dBASE IV"), 8, "dBASE 5");
  csv.replace(csv.find("WORD,"), 5, "WORD6,");
  csv += "NEW,New Tool,,S,0,,R-NEW,,0,,\r\n";
  write_file("reg.csv", csv);
  const std::string before = (kelvanor("export before.csv --table software"), read_file("before.csv"));

  const Result dry = kelvanor("import --update --dry-run reg.csv --table software");
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.out, "4 rows checked; 2 would be added to SWREG010.DAT, 2 would replace records on file "
                     "(dry run: nothing written)\n");
  // A refused row (here one that breaks a form's rule) leaves every record as it was.
  write_file("bad.csv", csv + "BAD,,,S,0,,,,0,,\r\n");
  const Result bad = kelvanor("import --update bad.csv --table software");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("bad.csv:6: PRODUCT: must be filled in"), std::string::npos) << bad.err;
  EXPECT_EQ((kelvanor("export after.csv --table software"), read_file("after.csv")), before);

  const Result r = kelvanor("import --update reg.csv --table software");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "4 rows: 2 added to SWREG010.DAT, 1 changed, 1 unchanged\n");
  ASSERT_EQ(kelvanor("export after.csv --table software").exit_code, 0);
  EXPECT_EQ(read_file("after.csv"),
            "NICKNAME,PRODUCT,VERSION,LICENSE,USERS,AUTHOR,REGISTERNO,PURCHASEDATE,PURCHASECOST,VENDORID,CATEGORY\r\n"
            "DBASE,dBASE 5,1.0,c,2,BORLAND,R-DBASE,,795,EGGHEAD,DB\r\n"
            "NEW,New Tool,,S,0,,R-NEW,,0,,\r\n"
            "QPRO,Quattro Pro,1.0,C,0,BORLAND,R-QPRO,,0,EGGHEAD,DB\r\n"
            "WORD,Word for DOS,1.0,S,0,MSOFT,R-WORD,1993-03-05,495,EGGHEAD,WP\r\n"
            "WORD6,Word for DOS,1.0,S,0,MSOFT,R-WORD,1993-03-05,495,EGGHEAD,WP\r\n");
  // An installation is all key: one on file already is there, unchanged.
  write_file("sbs.csv", "SOFTWARE,SYSTEMID\r\nWORD,PC1\r\nNEW,LAB\r\n");
  const Result sbs = kelvanor("import --update sbs.csv --table installations");
  EXPECT_EQ(sbs.exit_code, 0) << sbs.err;
  EXPECT_EQ(sbs.out, "2 rows: 1 added to SWSBS010.DAT, 0 changed, 1 unchanged\n");
  EXPECT_EQ(records_of(data::sbs_file), 5);
  // Without --update a key on file is refused, and the message says what would take it.
  const Result plain = kelvanor("import sbs.csv --table installations");
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_NE(plain.err.find("sbs.csv:2: SOFTWARE and SYSTEMID: a record with this key is on file already "
                           "(--update replaces it)"),
            std::string::npos)
      << plain.err;
}

TEST_F(ImportTest, StandardInputIsNamedByADash) {
  write_file("cat.csv", "CATEGORY,DESCRIPTION\r\nWP,Word Processing\r\nwp,Again\r\n");
  const Result r = kelvanor("import - --table categories <cat.csv");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("standard input:3: CATEGORY: must be in capitals"), std::string::npos) << r.err;
  write_file("cat.csv", "CATEGORY,DESCRIPTION\r\nWP,Word Processing\r\n");
  EXPECT_EQ(kelvanor("import - --table categories <cat.csv").exit_code, 0);
  EXPECT_EQ(records_of(data::cat_file), 1);
  EXPECT_FALSE(exists("-"));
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
  EXPECT_NE(r.err.find("in.csv:1: COLOUR: no such column in categories (its columns: CATEGORY, DESCRIPTION)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(records_of(data::cat_file), 0);
}

TEST_F(ImportTest, AFileThatIsNoCsvIsRefusedWhole) {
  write_file("in.csv", "CATEGORY,DESCRIPTION\r\nWP,Word Processing\r\nDB,\"Data Base\r\n");
  const Result r = kelvanor("import in.csv --table categories");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("in.csv:3: a quoted field is not closed; nothing written"), std::string::npos) << r.err;
  EXPECT_EQ(records_of(data::cat_file), 0);
}

// A file that cannot be read is no refused row: the import could not be done.
TEST_F(ImportTest, AFileThatCannotBeReadIsToldWithTheSystemsWords) {
  std::filesystem::create_directory("in.csv");
  const Result r = kelvanor("import in.csv --table categories");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("in.csv:1: cannot read the file: Is a directory; nothing written"), std::string::npos)
      << r.err;
}

// Text read from the file is shown with the PC's glyphs for control characters, so
// that a file cannot steer the terminal it is reported on.
TEST_F(ImportTest, WhatIsEchoedCannotSteerTheTerminal) {
  write_file("in.csv", "CAT\x1b[2JEGORY,DESCRIPTION\r\nWP,Word Processing\r\n");
  const Result r = kelvanor("import in.csv --table categories");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("in.csv:1: CAT\u2190[2JEGORY: no such column in categories"), std::string::npos) << r.err;
}

// Text is taken only as the bytes a form would take from the keyboard: none that
// would steer a terminal or printer (the PC glyphs of control bytes are those
// bytes), and only valid UTF-8, each named by its line, field and character.
TEST_F(ImportTest, BytesNoFormTakesAreRefusedWhereTheyAre) {
  struct Case {
    const char* row;   // line 3, after the good line 2
    const char* told;  // after "in.csv:3: "
  };
  const Case kCases[] = {
      {"WP,x\u2190[31mRED\u2190]0;T\u2022", "DESCRIPTION: character 2 stands for the control byte 1B"},
      {"WP,a\u25D9b", "DESCRIPTION: character 2 stands for the control byte 0A"},
      {"WP,a\u2640", "DESCRIPTION: character 2 stands for the control byte 0C"},
      {"WP,\u266A", "DESCRIPTION: character 1 stands for the control byte 0D"},
      {"WP,ab\u2302", "DESCRIPTION: character 3 stands for the control byte 7F"},
      {"WP,no\u00A0break", "DESCRIPTION: character 3 stands for the control byte FF"},
      {"WP,\u2400", "DESCRIPTION: character 1 stands for the control byte 00"},
      {"WP,tab\there", "DESCRIPTION: character 4 stands for the control byte 09"},
      {"WP,esc\x1b[2J", "DESCRIPTION: character 4 stands for the control byte 1B"},
      {"W\u25D9,In the key", "CATEGORY: character 2 stands for the control byte 0A"},
      {"WP,a\xC0\x8A", "DESCRIPTION: character 2 is no valid UTF-8 (bytes C0 8A)"},
      {"WP,\xC0\x80", "DESCRIPTION: character 1 is no valid UTF-8 (bytes C0 80)"},
      {"WP,ab\xE0\x80\x9B", "DESCRIPTION: character 3 is no valid UTF-8 (bytes E0 80 9B)"},
      {"WP,a\xC3(b", "DESCRIPTION: character 2 is no valid UTF-8 (bytes C3 28 62)"},
      {"WP,\xED\xA0\x80", "DESCRIPTION: character 1 is no valid UTF-8 (bytes ED A0 80)"},
      {"WP,\xF4\x90\x80\x80", "DESCRIPTION: character 1 is no valid UTF-8 (bytes F4 90 80)"},
      {"WP,cut\xE2\x94", "DESCRIPTION: character 4 is no valid UTF-8 (bytes E2 94)"},
      {"WP,\x80", "DESCRIPTION: character 1 is no valid UTF-8 (bytes 80)"},
      {"WP,\u4E2D", "DESCRIPTION: character 1 is outside the PC character set"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.row);
    write_file("in.csv", std::string("CATEGORY,DESCRIPTION\r\nDB,Data Base\r\n") + c.row + "\r\n");
    const Result r = kelvanor("import in.csv --table categories");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(std::string("in.csv:3: ") + c.told), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(records_of(data::cat_file), 0);
  }
  // What the PC character set has is stored as its bytes.
  write_file("in.csv", "CATEGORY,DESCRIPTION\r\nWP,Caf\u00E9 \u2591\u03C0\r\n");
  EXPECT_EQ(kelvanor("import in.csv --table categories").exit_code, 0);
  reopen();
  data::CAT.CATEGORY = "WP";
  data::cat_file().get(data::CAT_KEY::BY_CATEGORY);
  EXPECT_EQ(data::CAT.DESCRIPTION.trimmed(), "Caf\x82 \xB0\xE3");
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
  std::vector<records::HistoryRow> entries;
  ASSERT_EQ(records::read_history({&data::sbs_layout()}, 0, entries), records::kOk);
  EXPECT_EQ(entries.size(), 0u) << "no entry of an import that never committed";
  const Result check = kelvanor("check");
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// An import of installations of one package while another program deletes that
// package at an exact step of the import: once the rows were checked, the import
// must see the delete and refuse them all; once it holds the files to write, the
// delete must wait (and, held on, fail) while every row goes in. On the files and,
// with the test server, on a schema of it.
class ImportRaceTest : public ImportTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    add_sound_inventory();
    add_package("SOLO", "Installed nowhere yet", 'S', 0, "MSOFT", "WP");
    if (!GetParam()) return;
    const char* server = std::getenv("KELVANOR_TEST_DATABASE");
    if (!server) GTEST_SKIP() << "no test server (scripts/with-test-server)";
    schema_ = "import_race_" + std::to_string(::getpid());
    const Result moved = kelvanor(std::string("migrate --to '") + server + "'", "KELVANOR_SCHEMA=" + schema_ + " ");
    ASSERT_EQ(moved.exit_code, 0) << moved.err;
    on_server_ = std::string("KELVANOR_DATABASE=") + server + "\nKELVANOR_SCHEMA=" + schema_;
    data::close_all_files();
    records::use_database(server, schema_);
  }
  void TearDown() override {
    if (schema_.empty()) return;
    data::close_all_files();
    records::use_database("");
    kelvanor_free("psql -q \"$KELVANOR_TEST_DATABASE\" -c 'DROP SCHEMA IF EXISTS " + schema_ + " CASCADE' >/dev/null");
  }

  // Runs the import of `csv` into the installations, held at pause point `point`
  // while `meanwhile` runs in this process; the exit status and standard error.
  Result import_held_at(const std::string& point, const std::function<void()>& meanwhile) {
    data::close_all_files();
    int reached[2], resume[2];
    if (pipe(reached) != 0 || pipe(resume) != 0) return {-1, "", "no pipe"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("KELVANOR_PAUSE=" + point + ":" + std::to_string(reached[1]) + ":" + std::to_string(resume[0]));
    for (size_t at = 0; !on_server_.empty() && at != std::string::npos;) {
      const size_t end = on_server_.find('\n', at);
      env.push_back(on_server_.substr(at, end == std::string::npos ? end : end - at));
      at = end == std::string::npos ? end : end + 1;
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "stderr.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "stdout.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, reached[0]);
    posix_spawn_file_actions_addclose(&actions, resume[1]);
    const char* argv[] = {KELVANOR_BINARY, "import", "in.csv", "--table", "installations", nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KELVANOR_BINARY, &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(reached[1]);
    close(resume[0]);
    char byte = 0;
    // The end of the pipe instead of its byte: the import ended before the point.
    const bool paused = spawned == 0 && read(reached[0], &byte, 1) == 1;
    if (paused) meanwhile();
    data::close_all_files();
    // Only a paused import reads the pipe: one that ended would leave nobody to.
    const bool resumed = paused && write(resume[1], &byte, 1) == 1;
    close(resume[1]);
    close(reached[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file("stdout.out"), read_file("stderr.out")};
    EXPECT_TRUE(resumed) << "the import never reached " << point << ": " << r.err;
    return r;
  }
  // Deletes the package SOLO from this process's handle; the error code.
  static int delete_solo() {
    reopen();
    data::REG.NICKNAME = "SOLO";
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    if (records::errorcode() != records::kOk) return records::errorcode();
    data::reg_file().erase();
    return records::errorcode();
  }
  bool solo_on_file() {
    reopen();
    data::REG.NICKNAME = "SOLO";
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    return records::errorcode() == records::kOk;
  }

  std::string schema_, on_server_;
};

TEST_P(ImportRaceTest, ADeleteOfAPackageEitherRefusesTheImportOrWaitsForIt) {
  write_file("in.csv", "SOFTWARE,SYSTEMID\r\nSOLO,PC1\r\nSOLO,PC2\r\nSOLO,LAB\r\n");
  int deleted = -1;
  const Result refused = import_held_at("import-checked", [&] { deleted = delete_solo(); });
  EXPECT_EQ(deleted, records::kOk);
  EXPECT_EQ(refused.exit_code, 1) << refused.out;
  EXPECT_NE(refused.err.find("in.csv:3: SOFTWARE: software package \"SOLO\" is not on file"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("3 of 3 rows refused"), std::string::npos) << refused.err;
  EXPECT_EQ(records_of(data::sbs_file), 4);

  add_package("SOLO", "Installed nowhere yet", 'S', 0, "MSOFT", "WP");
  const Result added = import_held_at("import-held", [&] { deleted = delete_solo(); });
  EXPECT_EQ(deleted, records::kFileLocked);
  EXPECT_EQ(added.exit_code, 0) << added.err;
  EXPECT_NE(added.out.find("3 rows added"), std::string::npos) << added.out;
  EXPECT_EQ(records_of(data::sbs_file), 7);
  EXPECT_TRUE(solo_on_file());
}

INSTANTIATE_TEST_SUITE_P(Stores, ImportRaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "Files"; });

}  // namespace
}  // namespace kel::cli::testing

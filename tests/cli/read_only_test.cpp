// The commands that only read never write a data file, not even to recover one a
// writer left half written: such a file is told, and left as it is for the next
// start of the screens to recover.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "cli/cli_fixture.h"

namespace kel::cli::testing {
namespace {

class ReadOnlyTest : public CliTest {
 protected:
  // Every file beside the categories, byte for byte, by name.
  static std::map<std::string, std::string> category_files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().starts_with("SWCAT010.DAT"))
        files[entry.path().filename().string()] = read_file(entry.path().string());
    return files;
  }
};

TEST_F(ReadOnlyTest, AFileThatNeedsRecoveryIsToldAndLeftAsItIs) {
  // A writer killed after its change reached the file's log or journal, before the
  // log was copied into the file or the journal removed.
  const std::string killed_writer = "sqlite3 SWCAT010.DAT \"%s\" \".system kill -9 \\$PPID\" >/dev/null 2>&1";
  // More than the cache holds, so that the transaction's pages reach the file
  // before it ends (the journal is then hot: the file must be rolled back).
  const std::string kSpill =
      "PRAGMA cache_size = 10; CREATE TABLE spill AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 20000) SELECT randomblob(100) FROM n";
  struct Case {
    const char* name;
    bool ours;  // else a file of another program (application id 0) in its place
    std::string sql;
  };
  const Case kCases[] = {
      {"a log with commits nobody copied", true,
       "INSERT INTO CAT (CATEGORY, DESCRIPTION, BY_CATEGORY) VALUES ('ZZ', 'Z', CAST('ZZ' AS BLOB))"},
      {"a journal of a transaction cut short", true, "PRAGMA journal_mode = DELETE; BEGIN; DELETE FROM CAT; " + kSpill},
      {"a file of another program with such a journal", false, "CREATE TABLE t (x); BEGIN; " + kSpill},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    data::close_all_files();
    for (const char* name : {"SWCAT010.DAT", "SWCAT010.DAT-wal", "SWCAT010.DAT-shm", "SWCAT010.DAT-journal"})
      std::filesystem::remove(name);
    if (c.ours) {
      data::cat_file().create();
      add_cat("WP", "Word Processing");
      add_cat("DB", "Data Base");
      data::close_all_files();
    }
    char command[512];
    std::snprintf(command, sizeof command, killed_writer.c_str(), c.sql.c_str());
    kelvanor_free(command);
    const auto before = category_files();
    ASSERT_GT(before.size(), 1u) << "the writer left no log or journal";
    for (const char* args : {"check", "report swcatl", "export out.csv --table categories",
                             "import --dry-run in.csv --table categories"}) {
      SCOPED_TRACE(args);
      write_file("in.csv", "CATEGORY,DESCRIPTION\r\nSS,Spreadsheets\r\n");
      const Result r = kelvanor(args);
      EXPECT_EQ(r.exit_code, 3);
      EXPECT_NE(r.err.find("SWCAT010.DAT: FILE MUST BE RECOVERED"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("start kelvanor to recover it"), std::string::npos) << r.err;
      EXPECT_TRUE(category_files() == before);
    }
  }
}

// A log in use by a running program is that program's: a reader beside it reads
// the file as the program has it.
TEST_F(ReadOnlyTest, ALogInUseByARunningProgramIsRead) {
  add_sound_inventory();
  add_cat("SS", "Spreadsheets");  // in the log, which this process holds open
  ASSERT_GT(std::filesystem::file_size("SWCAT010.DAT-wal"), 0u);
  const Result r = test_support::run_command("'" KELVANOR_BINARY "' export - --table categories");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "CATEGORY,DESCRIPTION\r\nDB,Data Base\r\nSS,Spreadsheets\r\nWP,Word Processing\r\n");
}

}  // namespace
}  // namespace kel::cli::testing

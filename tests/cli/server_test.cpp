// The command line on a server: migrate copies the data files to a schema, where
// every report gives the bytes it gives on the files and check finds what it finds
// on the files; a schema holding records is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/cli_fixture.h"
#include "cli/report.h"

namespace kel::cli::testing {
namespace {

constexpr const char* kFixedClock = "SOURCE_DATE_EPOCH=731340420 ";

class ServerCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    const char* server = std::getenv("KELVANOR_TEST_DATABASE");
    if (!server) GTEST_SKIP() << "no test server (scripts/with-test-server)";
    // The schema is named for this process, so parallel runs never share one.
    schema_ = "migrate_" + std::to_string(::getpid());
    on_server_ = std::string("KELVANOR_DATABASE='") + server + "' KELVANOR_SCHEMA=" + schema_ + " ";
    to_ = std::string("--to '") + server + "'";
  }
  void TearDown() override {
    if (!schema_.empty()) kelvanor_free("psql -q \"$KELVANOR_TEST_DATABASE\" -c 'DROP SCHEMA IF EXISTS " + schema_ +
                                        " CASCADE' >/dev/null");
  }
  std::string schema_, on_server_, to_;
};

TEST_F(ServerCliTest, EveryReportGivesTheSameBytesOnTheServer) {
  add_sound_inventory();
  Result moved = kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ");
  ASSERT_EQ(moved.exit_code, 0) << moved.err;
  for (const std::string& name : report_names()) {
    Result files = kelvanor("report " + name, kFixedClock);
    Result server = kelvanor("report " + name, kFixedClock + on_server_);
    ASSERT_EQ(files.exit_code, 0) << name << files.err;
    ASSERT_EQ(server.exit_code, 0) << name << server.err;
    EXPECT_EQ(server.out, files.out) << name;
    EXPECT_FALSE(files.out.empty()) << name;
  }
  // The same through --database.
  Result option = kelvanor("--database \"$KELVANOR_TEST_DATABASE\" report swregl", kFixedClock + std::string("KELVANOR_SCHEMA=") + schema_ + " ");
  EXPECT_EQ(option.out, kelvanor("report swregl", kFixedClock).out) << option.err;
}

TEST_F(ServerCliTest, ASchemaThatHoldsRecordsIsRefusedAndKeepsThem) {
  add_sound_inventory();
  ASSERT_EQ(kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ").exit_code, 0);
  Result again = kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ");
  EXPECT_EQ(again.exit_code, 3);
  EXPECT_NE(again.err.find("already holds records"), std::string::npos) << again.err;
  Result listing = kelvanor("export packages.csv --table software", on_server_);
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(read_file("packages.csv"), (kelvanor("export files.csv --table software"), read_file("files.csv")));
}

TEST_F(ServerCliTest, CheckFindsOnTheServerWhatItFindsOnTheFiles) {
  add_sound_inventory();
  add_sbs("GHOST", "PC1");
  add_package("ODD", "Odd Tool", 'S', 0, "MSOFT", "XX");
  add_sbs("QPRO", "PC1");
  ASSERT_EQ(kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ").exit_code, 0);
  sql("SWUSE010.DAT", "UPDATE USE SET BY_SYSTEMID = CAST('ZZZ     ' AS BLOB) WHERE SYSTEMID = 'PC2'");
  kelvanor_free("psql -q \"$KELVANOR_TEST_DATABASE\" -c \"UPDATE " + schema_ +
                ".\\\"USE\\\" SET \\\"BY_SYSTEMID\\\" = 'ZZZ     '::bytea WHERE \\\"SYSTEMID\\\" = 'PC2'\"");
  const Result files = kelvanor("check");
  const Result server = kelvanor("check", on_server_);
  EXPECT_EQ(files.exit_code, 1) << files.err;
  EXPECT_EQ(server.exit_code, 1) << server.err;
  EXPECT_NE(server.out.find("SWUSE010.DAT record 2: its stored key BY_SYSTEMID does not match"), std::string::npos)
      << server.out;
  EXPECT_EQ(server.out, files.out);
}

TEST_F(ServerCliTest, MigrateSaysWhatItCopied) {
  add_sound_inventory();
  const Result r = kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Copied to schema " + schema_ +
                       " on the server:\n"
                       "  categories    2 records\n"
                       "  publishers    2 records\n"
                       "  software      3 records\n"
                       "  systems       3 records\n"
                       "  installations 4 records\n");
}

// The server's own words, first line only, after the code's text; the code stays 3.
TEST_F(ServerCliTest, AServerThatCannotBeUsedIsToldInItsOwnWords) {
  add_sound_inventory();
  for (const char* command : {"migrate --to \"$KELVANOR_TEST_DATABASE dbname=no_such_db\"",
                              "--database \"$KELVANOR_TEST_DATABASE dbname=no_such_db\" check",
                              "--database \"$KELVANOR_TEST_DATABASE dbname=no_such_db\" report swcatl"}) {
    SCOPED_TRACE(command);
    const Result r = kelvanor(command);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("SWCAT010.DAT: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("PATH NOT FOUND (connection to server on socket"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("database \"no_such_db\" does not exist)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// A schema without the tables: the way to make them is told for the server, not
// for the directory the command runs in.
TEST_F(ServerCliTest, ASchemaWithoutTheTablesSaysHowToMakeThem) {
  for (const char* command : {"check", "export - --table software", "report swregl"}) {
    SCOPED_TRACE(command);
    const Result r = kelvanor(command, on_server_);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("SWCAT010.DAT: FILE NOT FOUND (no such table in schema " + schema_ +
                         "; start kelvanor on the server to make the tables, or copy data files there with migrate)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("this directory"), std::string::npos) << r.err;
  }
}

// A migrate whose connection drops right after COMMIT went out: the server
// committed, so the run says the inventory is there, and it is.
TEST_F(ServerCliTest, AMigrateWhoseCommitAnswerIsLostTellsWhatTheServerDid) {
  add_sound_inventory();
  Result moved = kelvanor("migrate " + to_, "KELVANOR_TEST_LOSE_COMMIT_ANSWER=1 KELVANOR_SCHEMA=" + schema_ + " ");
  EXPECT_EQ(moved.exit_code, 0) << moved.err;
  Result listing = kelvanor("export packages.csv --table software", on_server_);
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(read_file("packages.csv"), (kelvanor("export files.csv --table software"), read_file("files.csv")));
}

// The server cuts names at 63 bytes: statement names made from a schema name that
// long would collide, and the schema would be refused as not ours.
TEST_F(ServerCliTest, SchemaNamesUpToTheLongestTheServerTakesWork) {
  add_sound_inventory();
  const std::string base = schema_;
  for (size_t length : {size_t(57), size_t(63)}) {
    schema_ = base + "_" + std::string(length - base.size() - 1, 'x');
    on_server_ = "KELVANOR_DATABASE=\"$KELVANOR_TEST_DATABASE\" KELVANOR_SCHEMA=" + schema_ + " ";
    Result moved = kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ");
    ASSERT_EQ(moved.exit_code, 0) << length << moved.err;
    Result checked = kelvanor("check", on_server_);
    EXPECT_EQ(checked.exit_code, 0) << length << checked.err;
    EXPECT_EQ(checked.out, kelvanor("check").out) << length;
    TearDown();
  }
  schema_.clear();
}

// The records on file replaced and the others added in the server's transaction.
TEST_F(ServerCliTest, ImportUpdateReplacesOnTheServer) {
  add_sound_inventory();
  ASSERT_EQ(kelvanor("migrate " + to_, "KELVANOR_SCHEMA=" + schema_ + " ").exit_code, 0);
  write_file("use.csv", "SYSTEMID,DESCRIPTION\r\nPC1,Front desk\r\nPC2,Payroll\r\nPC3,Spare\r\n");
  const Result r = kelvanor("import --update use.csv --table systems", on_server_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "3 rows: 1 added to SWUSE010.DAT, 1 changed, 1 unchanged\n");
  ASSERT_EQ(kelvanor("export - --table systems", on_server_).out,
            "SYSTEMID,DESCRIPTION\r\nLAB,Laboratory Server\r\nPC1,Front desk\r\nPC2,Payroll\r\nPC3,Spare\r\n");
}

TEST_F(ServerCliTest, APasswordOnTheCommandLineIsRefused) {
  Result r = kelvanor("migrate --to 'host=/nowhere password=secret'");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.find("secret"), std::string::npos);
  EXPECT_EQ(kelvanor("--database 'postgresql://u:secret@localhost/db' check").exit_code, 2);
}

}  // namespace
}  // namespace kel::cli::testing

// The write step's upkeep of installations where the forms cannot show it: a write
// refused at the last moment leaves both files as they were, and a change that an
// earlier run left unfinished is finished before the next write of that file. On
// the SQLite files and on the test server (scripts/with-test-server), where the
// change is one transaction.
#include "maintenance/upkeep.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "maintenance/maintenance_fixture.h"
#include "services/records/database_setting.h"
#include "support/change_notes.h"

namespace kel::maintenance {
namespace {

using data::REG;

const Upkeep kSoftware{data::software_owner(), "Updating", "Deleting"};

class UpkeepTest : public testing::MaintenanceTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (on_server()) {
      const char* server = std::getenv("KELVANOR_TEST_DATABASE");
      if (!server) GTEST_SKIP() << "no test server (scripts/with-test-server)";
      records::use_database(server, schema());
    }
    MaintenanceTest::SetUp();
    for (const char* nickname : {"WP", "P9"}) add_package(nickname);
    install("WP", "PC1");
    install("WP", "PC2");
  }
  void TearDown() override {
    MaintenanceTest::TearDown();
    if (!on_server()) return;
    records::use_database("", "kelvanor");
    std::system(("psql -q \"$KELVANOR_TEST_DATABASE\" -c 'DROP SCHEMA IF EXISTS " + schema() +
                 " CASCADE' >/dev/null 2>&1")
                    .c_str());
  }
  static bool on_server() { return GetParam(); }
  // Named for this process, so that parallel runs never share one.
  static std::string schema() { return "upkeep_" + std::to_string(::getpid()); }

  static void add_package(std::string_view nickname) {
    data::reg_file().clear();
    REG.NICKNAME = nickname;
    data::reg_file().add();
    ASSERT_EQ(records::errorcode(), 0) << nickname;
  }
  // The form's write step on package `nickname`, read by it: ACTION_CODE `action`,
  // the nickname `new_id` when changing.
  static int write(int16_t action, std::string_view nickname, std::string_view new_id = "") {
    REG.NICKNAME = nickname;
    if (action != 1) data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    const Str<8> old_id = REG.NICKNAME;
    if (!new_id.empty()) REG.NICKNAME = new_id;
    data::ACTION_CODE = action;
    return write_with_installations(kSoftware, action == 1 ? "" : old_id.view());
  }
  static std::vector<std::string> packages() {
    std::vector<std::string> all;
    data::reg_file().set(data::REG_KEY::BY_NICKNAME);
    for (data::reg_file().next(); records::errorcode() == 0; data::reg_file().next())
      all.push_back(std::string(REG.NICKNAME.trimmed()));
    return all;
  }
};

// Another user took the new nickname after the form checked it: the package's PUT
// is refused, and its installations keep the old nickname.
TEST_P(UpkeepTest, ARenameRefusedAsADuplicateChangesNeitherFile) {
  EXPECT_EQ(write(2, "WP", "P9"), records::kDuplicateKey);
  EXPECT_EQ(records::errorcode(), records::kDuplicateKey);
  EXPECT_EQ(packages(), (std::vector<std::string>{"P9", "WP"}));
  EXPECT_EQ(installations(), (std::vector<std::string>{"WP:PC1", "WP:PC2"}));
  EXPECT_EQ(data::reg_file().note(), "");
}

// OLD was deleted in a run killed before its installations went: each write of a
// package, whatever it is, first deletes them.
TEST_P(UpkeepTest, AChangeLeftUnfinishedIsFinishedBeforeTheNextWriteOfTheFile) {
  struct Case {
    const char* name;
    int16_t action;
    const char* nickname;
    const char* new_id;
    std::vector<std::string> packages, installations;
  };
  const Case kCases[] = {
      {"add", 1, "OLD", "", {"OLD", "P9", "WP"}, {"WP:PC1", "WP:PC2"}},
      {"rename", 2, "WP", "WORD", {"P9", "WORD"}, {"WORD:PC1", "WORD:PC2"}},
      {"delete", 3, "P9", "", {"WP"}, {"WP:PC1", "WP:PC2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    restart();
    install("OLD", "PC1");
    data::reg_file().write_note(test_support::delete_note("OLD"));
    ASSERT_EQ(records::errorcode(), 0);

    EXPECT_EQ(write(c.action, c.nickname, c.new_id), 0) << records::error();
    EXPECT_EQ(packages(), c.packages);
    EXPECT_EQ(installations(), c.installations);
    EXPECT_EQ(data::reg_file().note(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, UpkeepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "Files"; });

}  // namespace
}  // namespace kel::maintenance

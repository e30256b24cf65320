// On a server every file of the program shares one connection: writes to several
// files between their begin_writes() and end_writes() are one transaction (a
// package renamed with its installations), undone together.
#include "item_file.h"

namespace kel::records::testing {
namespace {

// A second file beside the items, of a layout of its own.
const Layout& other_layout() {
  static const Layout l{"OTH", "OTHERS.DAT", sizeof(Item), item_layout().fields, item_layout().keys};
  return l;
}

class PostgresTransaction : public ItemFile {
 protected:
  void SetUp() override {
    ItemFile::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    others.create();
    ASSERT_EQ(errorcode(), 0) << error();
  }
  void TearDown() override {
    others.close();
    ItemFile::TearDown();
  }
  // One change to each file inside both files' begin_writes, ended in the order
  // the installation upkeep ends them.
  void change_both(bool commit) {
    file.begin_writes();
    others.begin_writes();
    ASSERT_EQ(errorcode(), 0) << error();
    add("A");
    others.clear();
    theirs.CODE = "X";
    others.add();
    ASSERT_EQ(errorcode(), 0) << error();
    file.end_writes(commit);
    others.end_writes(commit);
    ASSERT_EQ(errorcode(), 0) << error();
  }
  Item theirs;
  IndexedFile others{other_layout(), &theirs, "OTHERS.DAT"};
};

TEST_P(PostgresTransaction, WritesToTwoFilesStandTogether) {
  change_both(true);
  EXPECT_EQ(file.records(), 1);
  EXPECT_EQ(others.records(), 1);
}

TEST_P(PostgresTransaction, WritesToTwoFilesAreUndoneTogether) {
  change_both(false);
  EXPECT_EQ(file.records(), 0);
  EXPECT_EQ(others.records(), 0);
  EXPECT_EQ(stored("SELECT count(*) FROM \"OTH\""), "0\n");
}

// The connection dropped right after COMMIT went out: the server committed, and a
// new connection that asks it says so, so the writes are not told as lost.
TEST_P(PostgresTransaction, ACommitWhoseAnswerIsLostIsToldAsTheServerEndedIt) {
  ::setenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER", "1", 1);
  change_both(true);
  ::unsetenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER");
  EXPECT_EQ(file.records(), 1) << error();
  EXPECT_EQ(others.records(), 1);
  EXPECT_EQ(stored("SELECT count(*) FROM \"OTH\""), "1\n");
  // A write outside a transaction, as a form's, commits the same way.
  ::setenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER", "1", 1);
  add("B");
  ::unsetenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER");
  EXPECT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(file.records(), 2);
}

// The connection dropped before COMMIT could go out: the server undoes the
// transaction, and the commit says so rather than guess.
TEST_P(PostgresTransaction, ACommitThatNeverReachedTheServerIsToldAsNotCommitted) {
  file.begin_writes();
  add("A");
  ASSERT_EQ(errorcode(), 0) << error();
  ::setenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER", "before", 1);
  file.end_writes(true);
  ::unsetenv("KELVANOR_TEST_LOSE_COMMIT_ANSWER");
  EXPECT_EQ(errorcode(), kPathNotFound);
  EXPECT_NE(server_message().find("the change was not committed"), std::string::npos) << server_message();
  EXPECT_EQ(file.records(), 0) << error();
}

INSTANTIATE_TEST_SUITE_P(Stores, PostgresTransaction, kServerOnly, store_only_name);

}  // namespace
}  // namespace kel::records::testing

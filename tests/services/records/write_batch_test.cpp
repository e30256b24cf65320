// Several writes as one transaction: all of them stand after a commit, none after
// an undo, and a refused write inside leaves the others standing.
#include "item_file.h"

namespace kel::records::testing {
namespace {

class WriteBatch : public ItemFile {
 protected:
  void SetUp() override {
    ItemFile::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    add("A", "G1");
    add("B", "G1");
    add("C", "G2");
  }
  // Moves every record of group `from` to group `to`, inside one transaction.
  void regroup(std::string_view from, std::string_view to, bool commit) {
    file.begin_writes();
    ASSERT_EQ(errorcode(), 0);
    item.GROUP = from;
    file.set_value(BY_GROUP);
    while (!file.eof()) {
      file.next();
      if (item.GROUP.trimmed() != from) break;
      item.GROUP = to;
      file.put();
      ASSERT_EQ(errorcode(), 0);
    }
    add("A");  // refused: A exists
    EXPECT_EQ(errorcode(), kDuplicateKey);
    file.end_writes(commit);
    ASSERT_EQ(errorcode(), 0);
  }
  std::vector<std::string> codes_by(KeyId key) {
    file.set(key);
    return codes_to_end();
  }
};

TEST_P(WriteBatch, ACommitKeepsEveryWriteAndARefusalInsideLeavesTheOthers) {
  regroup("G1", "G3", true);
  EXPECT_EQ(codes_by(BY_GROUP), (std::vector<std::string>{"C", "A", "B"}));
  Item other;
  IndexedFile reader(item_layout(), &other, kPath);
  reader.open();
  EXPECT_EQ(reader.records(), 3);
  other.CODE = "B";
  reader.get(BY_CODE);
  EXPECT_EQ(other.GROUP.trimmed(), "G3");
}

TEST_P(WriteBatch, AnUndoLeavesTheFileAsItWas) {
  regroup("G1", "G3", false);
  EXPECT_EQ(codes_by(BY_GROUP), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(file.records(), 3);
  add("D", "G4");  // writes go on one at a time afterwards
  EXPECT_EQ(file.records(), 4);
}

TEST_P(WriteBatch, ClosingTheFileUndoesWhatWasNotCommitted) {
  file.begin_writes();
  add("D");
  file.close();
  file.open();
  EXPECT_EQ(file.records(), 3);
}

// Records added in one go inside the transaction (an import checked under it) are
// kept or undone with the transaction's other writes.
TEST_P(WriteBatch, AddingManyInsideTheTransactionEndsWithIt) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "undone");
    file.begin_writes();
    ASSERT_EQ(errorcode(), 0);
    add(commit ? "E" : "D");
    int left = 2;
    file.add_all([&](char* image) {
      Item row;
      row.CODE = std::string(1, char('W' + left));
      row.NAME = row.CODE.trimmed();
      std::memcpy(image, &row, sizeof row);
      return left-- > 0;
    });
    ASSERT_EQ(errorcode(), 0) << error();
    file.end_writes(commit);
    ASSERT_EQ(errorcode(), 0) << error();
  }
  EXPECT_EQ(codes_by(BY_CODE), (std::vector<std::string>{"A", "B", "C", "E", "X", "Y"}));
}

// The note of a change that spans this file and another travels with the writes of
// this file's transaction, and is read as committed now.
TEST_P(WriteBatch, ANoteCommitsOrIsUndoneWithTheWritesAroundIt) {
  EXPECT_EQ(file.note(), "");
  for (bool commit : {false, true}) {
    file.begin_writes();
    add("D");
    file.write_note("rename 41 42");
    file.end_writes(commit);
    ASSERT_EQ(errorcode(), 0);
    EXPECT_EQ(file.note(), commit ? "rename 41 42" : "");
  }
  file.close();
  file.open();
  EXPECT_EQ(file.note(), "rename 41 42");
  EXPECT_EQ(file.records(), 4);

  Item other;
  IndexedFile writer(item_layout(), &other, kPath);
  writer.open();
  writer.write_note("");  // a transaction of its own
  ASSERT_EQ(errorcode(), 0);
  EXPECT_EQ(file.note(), "") << "seen at once, whatever this file read before";
}

INSTANTIATE_TEST_SUITE_P(Stores, WriteBatch, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing

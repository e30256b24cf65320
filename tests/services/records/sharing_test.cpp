// Two users of one file, as two running copies of the program would be: locks that
// time out with 32 and reads that see the other's writes.
#include <thread>

#include "item_file.h"

namespace kel::records::testing {
namespace {

class SqliteSharing : public ItemFile {};

TEST_P(SqliteSharing, WriteMeetingAHeldLockGives32AndLeavesTheFileIntact) {
  add("A");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(kPath, &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE ITM SET NAME = 'held'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  add("B");
  EXPECT_EQ(errorcode(), kFileLocked);
  EXPECT_EQ(error(), "FILE IS ALREADY LOCKED");
  file.get_by_number(1);  // reading goes on beside the writer
  EXPECT_EQ(errorcode(), 0);
  EXPECT_EQ(item.NAME.trimmed(), "A");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  add("B");
  EXPECT_EQ(errorcode(), 0);
  EXPECT_EQ(file.records(), 2);
  EXPECT_EQ(sql(kPath, "PRAGMA integrity_check"), "ok\n");
}

class Sharing : public ItemFile {};

TEST_P(Sharing, ReadsSeeAnotherUsersWritesOnceTheirSnapshotAges) {
  for (const char* c : {"A", "C", "E", "G"}) add(c);
  Item theirs;
  IndexedFile other(item_layout(), &theirs, kPath);
  other.open();
  ASSERT_EQ(errorcode(), 0);
  file.set(BY_CODE);
  file.next();
  ASSERT_EQ(code(), "A");
  // The other user adds a record ahead, deletes one, and changes another.
  other.clear();
  theirs.CODE = "B";
  theirs.NAME = "B";
  other.add();
  theirs.CODE = "C";
  other.get(BY_CODE);
  other.erase();
  theirs.CODE = "E";
  other.get(BY_CODE);
  theirs.NAME = "changed";
  other.put();
  ASSERT_EQ(errorcode(), 0);
  // Reads share one snapshot, or a batch read ahead, for a short while; the next
  // read after it has aged sees the other user's writes.
  std::this_thread::sleep_for(2 * kOtherWritesSeenWithin);
  EXPECT_EQ(codes_to_end(), (std::vector<std::string>{"B", "E", "G"}));
  file.get_by_number(3);
  EXPECT_EQ(item.NAME.trimmed(), "changed");
  EXPECT_EQ(file.records(), 4);
}

INSTANTIATE_TEST_SUITE_P(Stores, SqliteSharing, kFilesOnly, store_only_name);

INSTANTIATE_TEST_SUITE_P(Stores, Sharing, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing

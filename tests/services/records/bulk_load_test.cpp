// Loading a large file in one go gives a file like any other.
#include "services/records/bulk_load.h"

#include "item_file.h"

namespace kel::records::testing {
namespace {

void load_codes(const std::vector<std::string>& codes) {
  size_t i = 0;
  bulk_load(item_layout(), "ITEMS.DAT", [&](char* image) {
    if (i == codes.size()) return false;
    Item& r = *reinterpret_cast<Item*>(image);
    r = Item{};
    r.CODE = codes[i];
    r.NAME = codes[i];
    r.COUNT = int16_t(i++);
    return true;
  });
}

TEST(BulkLoad, GivesAFileThatOpensWithItsKeysAndCount) {
  TempDir dir;
  load_codes({"C", "a", "B"});
  ASSERT_EQ(errorcode(), 0) << error();
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(f.records(), 3);
  f.set(BY_CODE);
  std::string order;
  while (!f.eof()) {
    f.next();
    order += item.CODE.trimmed();
  }
  EXPECT_EQ(order, "aBC");
  EXPECT_EQ(sql("ITEMS.DAT", "PRAGMA journal_mode"), "wal\n");
}

TEST(BulkLoad, DuplicateKeyValuesGive40) {
  TempDir dir;
  load_codes({"A", "a"});
  EXPECT_EQ(errorcode(), kDuplicateKey);
}

// A benchmark's data set made again in place is the new one alone, and BUILD knows
// its keys to be current without redoing them.
TEST(BulkLoad, ReplacesTheFileAndStampsItsWritesAsTheServicesOwn) {
  TempDir dir;
  load_codes({"OLD"});
  load_codes({"A", "B"});
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(sql("ITEMS.DAT", "SELECT count(*) FROM ITM"), "2\n");
  EXPECT_EQ(sql("ITEMS.DAT", "SELECT value FROM kelvanor WHERE name IN ('writes', 'verified')"), "2\n2\n");
}

}  // namespace
}  // namespace kel::records::testing

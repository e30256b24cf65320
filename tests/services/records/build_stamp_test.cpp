// BUILD of keys known to be current does nothing; whenever that cannot be proved
// it recomputes every key column, whichever key it was asked for.
#include <functional>

#include "item_file.h"

namespace kel::records::testing {
namespace {

struct StampCase {
  const char* name;
  std::function<void(IndexedFile&, Item&)> before_build;
  bool rebuilds;
};

void sql_on_items(const char* statement) { sql("ITEMS.DAT", statement); }

const StampCase kStampCases[] = {
    {"only these services wrote",
     [](IndexedFile& f, Item& item) {
       item.CODE = "B";
       f.get(BY_CODE);
       item.NAME = "renamed";
       f.put();
       item.CODE = "C";
       f.get(BY_CODE);
       f.erase();
     },
     false},
    {"another program added a record",
     [](IndexedFile&, Item&) {
       sql_on_items("INSERT INTO ITM VALUES (9, 'd', '', 'd', 0, 0, x'44202020', x'2020202020202020', x'00')");
     },
     true},
    {"another program spoiled a key column",
     [](IndexedFile&, Item&) { sql_on_items("UPDATE ITM SET BY_CODE = x'00' WHERE CODE = 'B'"); }, true},
    {"another program deleted a record", [](IndexedFile&, Item&) { sql_on_items("DELETE FROM ITM WHERE CODE = 'C'"); },
     true},
    {"the stamp's trigger was dropped",
     [](IndexedFile&, Item&) { sql_on_items("DROP TRIGGER ITM_writes_UPDATE"); }, true},
    {"a file made before the stamp",
     [](IndexedFile& f, Item&) {
       f.close();
       sql_on_items(
           "DROP TRIGGER ITM_writes_INSERT; DROP TRIGGER ITM_writes_UPDATE; DROP TRIGGER ITM_writes_DELETE;"
           "DELETE FROM kelvanor WHERE name IN ('writes', 'verified')");
       f.open();
       ASSERT_EQ(errorcode(), 0) << "files of the earlier schema still open";
     },
     true},
};

class BuildStamp : public ItemFileCases<StampCase> {
 protected:
  std::string writes() { return sql(kPath, "SELECT value FROM kelvanor WHERE name = 'writes'"); }
};

TEST_P(BuildStamp, SkipsOnlyWhatItCanProve) {
  for (const char* c : {"A", "B", "C"}) add(c);
  param().before_build(file, item);
  const std::string before = writes();
  file.build(BY_GROUP);
  ASSERT_EQ(errorcode(), 0) << error();
  // A rebuild starts the stamp again; a skip leaves the counts as they were.
  EXPECT_EQ(writes() == "0\n", param().rebuilds) << before << " then " << writes();
  // Every key column stands for its record, whichever key BUILD was asked for.
  for (const char* c : {"a", "b"}) {
    item.CODE = c;
    file.get(BY_CODE);
    EXPECT_EQ(errorcode(), 0) << c;
  }
  EXPECT_EQ(sql(kPath, "SELECT count(*) FROM ITM"), std::to_string(file.records()) + "\n");
  // From now on the stamp holds: a write of ours, and the next BUILD skips.
  add("E");
  const std::string stamped = writes();
  file.build();
  EXPECT_EQ(writes(), stamped);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildStamp, ::testing::Combine(kFilesOnly, ::testing::ValuesIn(kStampCases)),
                         store_case_name<StampCase>);

}  // namespace
}  // namespace kel::records::testing

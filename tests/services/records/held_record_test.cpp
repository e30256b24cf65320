// Two copies of the program on one file: a PUT or DELETE of a record the other copy
// changed or deleted since this one read it is refused with 43 and changes
// nothing; the other copy's work stands.
#include <thread>

#include "item_file.h"

namespace kel::records::testing {
namespace {

enum class Write { Put, Erase };

struct HeldCase {
  const char* name;
  Write theirs;  // what the other copy does to record 1 after this one read it
  Write ours;
};

const HeldCase kHeld[] = {
    {"put after their put", Write::Put, Write::Put},
    {"put after their delete", Write::Erase, Write::Put},
    {"delete after their put", Write::Put, Write::Erase},
    {"delete after their delete", Write::Erase, Write::Erase},
};

class HeldRecord : public ItemFileCases<HeldCase> {
 protected:
  void write(IndexedFile& f, Item& buffer, Write w, const char* name) {
    if (w == Write::Put) {
      buffer.NAME = name;
      f.put();
    } else {
      f.erase();
    }
  }
};

TEST_P(HeldRecord, IsRefusedWith43AndTheOtherCopysWorkStands) {
  add("A", "G1", "first");
  add("B", "G1", "second");
  Item theirs;
  IndexedFile other(item_layout(), &theirs, kPath);
  other.open();
  ASSERT_EQ(errorcode(), 0) << error();
  file.get_by_number(1);
  other.get_by_number(1);
  write(other, theirs, param().theirs, "theirs");
  ASSERT_EQ(errorcode(), 0) << error();

  write(file, item, param().ours, "ours");
  EXPECT_EQ(errorcode(), kRecordHeld);
  EXPECT_EQ(error(), "RECORD IS ALREADY HELD");
  file.get_by_number(1);
  if (param().theirs == Write::Put) {
    EXPECT_EQ(item.NAME.trimmed(), "theirs");
  } else {
    EXPECT_EQ(errorcode(), kRecordNotFound);
  }
  EXPECT_EQ(file.records(), param().theirs == Write::Put ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldRecord, ::testing::Combine(kBothStores, ::testing::ValuesIn(kHeld)),
                         store_case_name<HeldCase>);

class FreshRecordWrites : public ItemFile {};

TEST_P(FreshRecordWrites, WritesOfARecordReadAfreshOrWrittenHereGoThrough) {
  add("A", "G1", "first");
  Item theirs;
  IndexedFile other(item_layout(), &theirs, kPath);
  other.open();
  file.get_by_number(1);
  other.get_by_number(1);
  theirs.NAME = "theirs";
  other.put();
  ASSERT_EQ(errorcode(), 0);
  std::this_thread::sleep_for(2 * kOtherWritesSeenWithin);
  file.get_by_number(1);  // read again: their change is what this copy now holds
  item.NAME = "ours";
  file.put();
  EXPECT_EQ(errorcode(), 0);
  item.NAME = "ours again";  // this copy's own write does not hold it against itself
  file.put();
  EXPECT_EQ(errorcode(), 0);
  add("B");
  item.NAME = "added here";
  file.put();
  EXPECT_EQ(errorcode(), 0);
  file.erase();
  EXPECT_EQ(errorcode(), 0);
  EXPECT_EQ(file.records(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, FreshRecordWrites, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing

// Reads by a key in rising order, as a report looks up the record of each group of
// a walk: every read gives the record as it is on file now, or none, however the
// store answers them (on a server, from records it read ahead).
#include <thread>

#include "item_file.h"

namespace kel::records::testing {
namespace {

class RisingLookups : public ItemFile {
 protected:
  void SetUp() override {
    ItemFile::SetUp();
    if (IsSkipped()) return;
    for (int n = 0; n < 400; n += 2) add(code_of(n), "G", "name " + code_of(n));  // the even ones
  }

  static std::string code_of(int n) { return "C" + std::string(n < 100 ? "0" : "") + (n < 10 ? "0" : "") + std::to_string(n); }

  // GET by code: the name read, or "(none)" with the buffer as it was.
  std::string name_of(const std::string& code) {
    item.CODE = code;
    item.NAME = "(none)";
    file.get(BY_CODE);
    if (errorcode() == kRecordNotFound) return std::string(item.NAME.trimmed());
    return errorcode() == 0 && item.CODE.trimmed() == code ? std::string(item.NAME.trimmed()) : "(error)";
  }
};

TEST_P(RisingLookups, EachReadGivesTheRecordOrNone) {
  for (int n = 0; n < 400; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(name_of(code_of(n)), n % 2 ? "(none)" : "name " + code_of(n));
  }
  EXPECT_EQ(name_of("C999"), "(none)");  // beyond the last
}

TEST_P(RisingLookups, ReadsAfterThisProgramWroteSeeTheWrite) {
  for (int n = 0; n < 20; n += 2) name_of(code_of(n));
  item.CODE = code_of(30);
  file.get(BY_CODE);
  item.NAME = "changed";
  file.put();
  ASSERT_EQ(errorcode(), 0) << error();
  add(code_of(31), "G", "added");
  item.CODE = code_of(36);
  file.get(BY_CODE);
  file.erase();
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(name_of(code_of(30)), "changed");
  EXPECT_EQ(name_of(code_of(31)), "added");
  EXPECT_EQ(name_of(code_of(36)), "(none)");
}

TEST_P(RisingLookups, ReadsSeeAnotherUsersWritesOnceTheLastHasAged) {
  for (int n = 0; n < 20; n += 2) name_of(code_of(n));
  stored("UPDATE \"ITM\" SET \"NAME\" = 'theirs' WHERE \"CODE\" = '" + code_of(30) + "'");
  std::this_thread::sleep_for(2 * kOtherWritesSeenWithin);
  EXPECT_EQ(name_of(code_of(30)), "theirs");
}

INSTANTIATE_TEST_SUITE_P(Stores, RisingLookups, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing

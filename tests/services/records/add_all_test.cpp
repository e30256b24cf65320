// ADD of many records as one transaction: every record goes in, with its text as
// it was, or none when one of them is refused.
#include "item_file.h"

namespace kel::records::testing {
namespace {

// Adds records with the codes given, each named "<code> x\ty\\z" plus a line end,
// bytes a bulk path must carry as they are.
void add_all_of(IndexedFile& file, const std::vector<std::string>& codes) {
  size_t i = 0;
  file.add_all([&](char* image) {
    if (i == codes.size()) return false;
    Item made;
    made.CODE = codes[i];
    made.NAME = codes[i] + " x\ty\\z\r\n";
    made.COUNT = int16_t(-int(i));
    made.TOTAL = int32_t(100000 * int(i));
    std::memcpy(image, &made, sizeof made);
    ++i;
    return true;
  });
}

class AddAll : public ItemFile {};

TEST_P(AddAll, AddAllKeepsEveryRecordAsItWas) {
  add("M");
  add_all_of(file, {"A", "Z", "b"});
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(file.records(), 4);
  file.set(BY_CODE);
  EXPECT_EQ(codes_to_end(), (std::vector<std::string>{"A", "b", "M", "Z"}));
  item.CODE = "B";
  file.get(BY_CODE);
  ASSERT_EQ(errorcode(), 0);
  EXPECT_EQ(item.NAME.trimmed(), "b x\ty\\z\r\n");
  EXPECT_EQ(int16_t(item.COUNT), -2);
  EXPECT_EQ(int32_t(item.TOTAL), 200000);
}

TEST_P(AddAll, AddAllWithOneDuplicateAddsNothing) {
  add("M");
  add_all_of(file, {"A", "m", "Z"});
  EXPECT_EQ(errorcode(), kDuplicateKey);
  EXPECT_EQ(file.records(), 1);
  file.set(BY_CODE);
  EXPECT_EQ(codes_to_end(), (std::vector<std::string>{"M"}));
  add("N");  // the file goes on as before
  EXPECT_EQ(errorcode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, AddAll, kBothStores, store_only_name);

// The server plans the reports' walks from the table's statistics: a load that at
// least doubles the table makes them anew, a smaller one leaves them to the server.
class ServerAddAll : public ItemFile {
 protected:
  // The rows the server's statistics say the table holds.
  std::string rows_in_statistics() const {
    return stored("SELECT reltuples::bigint FROM pg_class WHERE oid = '\"ITM\"'::regclass");
  }
};

TEST_P(ServerAddAll, ALoadThatDoublesTheTableGivesItStatistics) {
  add_all_of(file, {"A", "B", "C", "D"});
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(rows_in_statistics(), "4\n");
  add_all_of(file, {"E", "F"});
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(rows_in_statistics(), "4\n");
  add_all_of(file, {"G", "H", "I", "J", "K", "L"});
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(rows_in_statistics(), "12\n");
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerAddAll, kServerOnly, store_only_name);

}  // namespace
}  // namespace kel::records::testing

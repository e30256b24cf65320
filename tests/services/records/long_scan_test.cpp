// Scans long enough that the store reads ahead of them in large pieces (thousands of
// entries): every entry is read once, in order, whatever else is read meanwhile, and
// what this program or another user writes ahead of a scan is what the scan reads.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "item_file.h"
#include "services/records/record_store.h"

namespace kel::records::testing {
namespace {

constexpr int kRecords = 30000;

// Seven groups of many records each, their numbers scattered over the file.
std::string group_of(int n) { return "G" + std::to_string(n * 5 % 7); }

class LongScan : public ItemFile {
 protected:
  void SetUp() override {
    ItemFile::SetUp();
    if (IsSkipped()) return;
    int n = 0;
    file.add_all([&](char* image) {
      if (n == kRecords) return false;
      Item made;
      made.CODE = code_of(n);
      made.GROUP = group_of(n);
      made.NAME = "name " + code_of(n);
      std::memcpy(image, &made, sizeof made);
      ++n;
      return true;
    });
    ASSERT_EQ(errorcode(), 0) << error();
  }

  // The codes in the order of the group index: by group, then by record number.
  static std::vector<std::string> by_group() {
    std::vector<int> order(kRecords);
    for (int n = 0; n < kRecords; ++n) order[size_t(n)] = n;
    std::stable_sort(order.begin(), order.end(), [](int a, int b) { return group_of(a) < group_of(b); });
    std::vector<std::string> codes;
    for (int n : order) codes.push_back(code_of(n));
    return codes;
  }

  static std::vector<std::string> by_code() {
    std::vector<std::string> codes;
    for (int n = 0; n < kRecords; ++n) codes.push_back(code_of(n));
    return codes;
  }

  // NEXT `n` times (PREVIOUS when `forward` is false) on `f`, whose buffer is `into`.
  static std::vector<std::string> step(IndexedFile& f, Item& into, bool forward, int n) {
    std::vector<std::string> codes;
    for (int i = 0; i < n; ++i) {
      forward ? f.next() : f.previous();
      if (errorcode() != 0) break;
      codes.push_back(std::string(into.CODE.trimmed()));
    }
    return codes;
  }
};

TEST_P(LongScan, ReadsEveryEntryOnceInEachOrderAndDirection) {
  file.set_file();
  EXPECT_EQ(codes_to_end(), by_code());  // numbered in the order of their codes
  file.set(BY_CODE);
  EXPECT_EQ(codes_to_end(), by_code());
  file.set(BY_GROUP);
  std::vector<std::string> backward = by_group();
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(step(file, item, false, kRecords + 1), backward);
  EXPECT_EQ(errorcode(), kRecordNotAvailable);
}

// Two scans of one file at once, as a report walks one file while it reads another:
// each reads its own order whole.
TEST_P(LongScan, TwoScansAtOnceEachReadTheirOrder) {
  Item other_item;
  IndexedFile other(item_layout(), &other_item, kPath);
  other.open();
  ASSERT_EQ(errorcode(), 0) << error();
  file.set(BY_CODE);
  other.set(BY_GROUP);
  std::vector<std::string> mine, theirs;
  for (int i = 0; i < kRecords / 100; ++i) {
    for (const std::string& c : step(file, item, true, 100)) mine.push_back(c);
    for (const std::string& c : step(other, other_item, true, 100)) theirs.push_back(c);
    item.CODE = code_of(kRecords - 1 - i);  // and a read by key between the steps
    file.get(BY_CODE);
    ASSERT_EQ(errorcode(), 0);
  }
  EXPECT_EQ(mine, by_code());
  EXPECT_EQ(theirs, by_group());
  other.close();
}

// A scan in batches of one size, each from where the last one ended, straight from
// the store's source of entries: where the store reads ahead of the batches, what
// is written meanwhile must still be what the next batch reads.
class ScanSource {
 public:
  explicit ScanSource(const std::string& path) : store_(make_store(item_layout(), path)) {}
  int open() { return store_->open(); }
  // The next batch; the code and name of each of its records.
  std::vector<std::pair<std::string, std::string>> batch(int limit) {
    size_t count = 0;
    std::vector<std::pair<std::string, std::string>> out;
    if (store_->entries().read(BY_CODE, true, from_, limit, rows_, count) != 0 || count == 0) return out;
    for (size_t i = 0; i < count; ++i) {
      const Item& read = *reinterpret_cast<const Item*>(rows_[i].image.data());
      out.emplace_back(std::string(read.CODE.trimmed()), std::string(read.NAME.trimmed()));
    }
    from_ = {EntryBound::Entry, rows_[count - 1].key, rows_[count - 1].number, true};
    return out;
  }
  // The name the scan reads for `code`, reading on to it.
  std::string name_of(const std::string& code) {
    for (auto b = batch(1024); !b.empty(); b = batch(1024)) {
      for (const auto& [c, name] : b)
        if (c == code) return name;
    }
    return "(not read)";
  }

 private:
  std::unique_ptr<RecordStore> store_;
  EntryBound from_;
  std::vector<EntryRow> rows_;
};

TEST_P(LongScan, TheNextBatchReadsWhatThisProgramWroteMeanwhile) {
  ScanSource scan(kPath);
  ASSERT_EQ(scan.open(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(scan.batch(1024).size(), 1024u);
  item.CODE = code_of(5000);
  file.get(BY_CODE);
  item.NAME = "changed";
  file.put();
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(scan.name_of(code_of(5000)), "changed");
}

TEST_P(LongScan, TheNextBatchReadsWhatAnotherUserWroteOnceTheLastHasAged) {
  ScanSource scan(kPath);
  ASSERT_EQ(scan.open(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(scan.batch(1024).size(), 1024u);
  stored("UPDATE \"ITM\" SET \"NAME\" = 'theirs' WHERE \"CODE\" = '" + code_of(5000) + "'");
  std::this_thread::sleep_for(2 * kOtherWritesSeenWithin);
  EXPECT_EQ(scan.name_of(code_of(5000)), "theirs");
}

// A scan the program stops reading leaves nothing running on the server: what it
// asked for ahead fits in what the connection holds, so the statement ends and lets
// go of the table (which another user's BUILD waits for).
class ServerLongScan : public LongScan {};

TEST_P(ServerLongScan, AScanLeftOffLeavesNoStatementRunning) {
  file.set(BY_CODE);
  ASSERT_EQ(step(file, item, true, 7000).size(), 7000u);
  const std::string running =
      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() AND query LIKE '%" +
      test_store.server->name() + "%'";
  std::string count = pg_sql(running);
  for (int i = 0; i < 500 && count != "0\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = pg_sql(running);
  }
  EXPECT_EQ(count, "0\n");
}

INSTANTIATE_TEST_SUITE_P(Stores, LongScan, kBothStores, store_only_name);
INSTANTIATE_TEST_SUITE_P(Stores, ServerLongScan, kServerOnly, store_only_name);

}  // namespace
}  // namespace kel::records::testing

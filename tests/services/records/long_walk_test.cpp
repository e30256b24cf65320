// Walks long enough to be read ahead in large batches (on other threads, on a file):
// they give every order exactly, see this program's writes at once and another
// program's once the reads' snapshot ages, as short walks do.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "item_file.h"
#include "services/records/read_ahead.h"

namespace kel::records::testing {
namespace {

// Enough for a file's walks to be read ahead, and several of the largest batches.
constexpr int kRecords = int(ReadAhead::kWorthwhile) + 6000;

class LongWalk : public ItemFile {
 protected:
  void SetUp() override {
    ItemFile::SetUp();
    if (IsSkipped()) return;
    int i = 0;
    // Numbers in an order of their own, so that no order is the order they were added in.
    file.add_all([&](char* image) {
      if (i == kRecords) return false;
      const int n = (i++ * 2477) % kRecords;
      file.clear();
      item.CODE = code_of(n);
      item.GROUP = "G" + std::to_string(n % 7);
      item.NAME = "name " + code_of(n);
      std::memcpy(image, &item, sizeof item);
      return true;
    });
    ASSERT_EQ(errorcode(), 0) << error();
  }
  // Each record NEXT reads from here to the end: "code/group/name" and its number.
  std::vector<std::pair<std::string, int64_t>> walk_to_end() {
    std::vector<std::pair<std::string, int64_t>> seen;
    while (!file.eof()) {
      file.next();
      if (errorcode() != 0) break;
      seen.emplace_back(code() + "/" + std::string(item.GROUP.trimmed()) + "/" + std::string(item.NAME.trimmed()),
                        file.pointer());
    }
    return seen;
  }
};

TEST_P(LongWalk, GivesEveryOrderExactly) {
  std::vector<std::pair<std::string, int64_t>> by_code, by_group, by_number;
  file.set_file();
  by_number = walk_to_end();
  ASSERT_EQ(by_number.size(), size_t(kRecords));
  // The model: the records by number, sorted as each order sorts them.
  by_code = by_number;
  std::sort(by_code.begin(), by_code.end());
  by_group = by_number;
  std::stable_sort(by_group.begin(), by_group.end(), [](const auto& a, const auto& b) {
    return a.first.substr(5, 2) != b.first.substr(5, 2) ? a.first.substr(5, 2) < b.first.substr(5, 2)
                                                        : a.second < b.second;
  });
  EXPECT_TRUE(std::is_sorted(by_number.begin(), by_number.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
  file.set(BY_CODE);
  EXPECT_EQ(walk_to_end(), by_code);
  file.set(BY_GROUP);
  EXPECT_EQ(walk_to_end(), by_group);
}

// Records this program adds ahead of the walk, changes ahead of it and deletes as it
// passes: the rest of the walk shows them as they now are.
TEST_P(LongWalk, SeesThisProgramsWritesAtOnce) {
  file.set(BY_CODE);
  std::set<std::string> visited;
  int64_t step = 0;
  int writes = 0;
  while (!file.eof()) {
    file.next();
    ASSERT_EQ(errorcode(), 0) << error();
    visited.insert(code());
    if (code().front() == 'X') continue;
    const int n = std::stoi(code(), nullptr, 36);
    if (++step % 1500 != 0 || n + 700 >= kRecords) continue;
    // Ahead: a record changed (read back by the walk), one added. Here: this one
    // deleted. Then on from here.
    const int64_t here = file.pointer();
    item.CODE = code_of(n + 700);
    file.get(BY_CODE);
    item.NAME = "changed " + std::to_string(step);
    file.put();
    ASSERT_EQ(errorcode(), 0);
    file.clear();
    item.CODE = "X" + std::to_string(step / 1500);  // after every number
    item.NAME = "added " + std::to_string(step);
    file.add();
    ASSERT_EQ(errorcode(), 0) << error();
    file.get_by_number(here);
    file.erase();
    ASSERT_EQ(errorcode(), 0);
    ++writes;
  }
  ASSERT_GT(writes, 1);
  int added = 0, changed = 0;
  for (const std::string& c : visited) added += c.front() == 'X';
  EXPECT_EQ(added, writes);
  EXPECT_EQ(visited.size(), size_t(kRecords + added));
  file.set(BY_CODE);
  for (const auto& [record, number] : walk_to_end()) changed += record.find("/changed ") != std::string::npos;
  EXPECT_EQ(changed, writes);
}

// Another program adds, changes and deletes records far ahead of a long walk; once
// the reads' snapshot has aged, the walk shows them.
TEST_P(LongWalk, SeesAnotherProgramsWritesOnceTheSnapshotAges) {
  file.set(BY_CODE);
  for (int i = 0; i < 2500; ++i) {
    file.next();
    ASSERT_EQ(errorcode(), 0);
  }
  Item theirs;
  IndexedFile other(item_layout(), &theirs, kPath);
  other.open();
  ASSERT_EQ(errorcode(), 0);
  other.clear();
  theirs.CODE = code_of(5000);
  other.get(BY_CODE);
  theirs.NAME = "theirs";
  other.put();
  theirs.CODE = code_of(5001);
  other.get(BY_CODE);
  other.erase();
  other.clear();
  theirs.CODE = "Y500";
  other.add();
  ASSERT_EQ(errorcode(), 0) << error();
  other.close();
  std::this_thread::sleep_for(2 * kOtherWritesSeenWithin);
  std::map<std::string, std::string> rest;
  for (const auto& [record, number] : walk_to_end()) rest[record.substr(0, record.find('/'))] = record;
  EXPECT_EQ(rest.size(), size_t(kRecords - 2500));  // one added, one deleted
  EXPECT_EQ(rest[code_of(5000)], code_of(5000) + "/G2/theirs");
  EXPECT_EQ(rest.count(code_of(5001)), 0u);
  EXPECT_EQ(rest.count("Y500"), 1u);
}

// Inside a transaction of several writes, a long walk shows the writes made in it
// before it began, which no other connection can see yet.
TEST_P(LongWalk, AWalkInsideATransactionSeesItsWrites) {
  file.begin_writes();
  ASSERT_EQ(errorcode(), 0);
  item.CODE = code_of(kRecords - 1);
  file.get(BY_CODE);
  item.NAME = "within";
  file.put();
  ASSERT_EQ(errorcode(), 0);
  file.set(BY_CODE);
  const auto seen = walk_to_end();
  ASSERT_EQ(seen.size(), size_t(kRecords));
  EXPECT_TRUE(seen.back().first.ends_with("/within")) << seen.back().first;
  file.end_writes(false);
}

// A write where one of the large batches ends, the place where the next batch is
// already read ahead: the next record shows it. The batches grow 4, 16, 64, 256 and
// then 1024 entries (sequential_reader.h), so the first of 1024 ends after the
// 1364th entry and the next after the 2388th; the steps around those are tried.
TEST_P(LongWalk, AWriteWhereABatchEndsIsSeenByTheNextRead) {
  for (const bool ours : {true, false}) {
    for (const int steps : {1363, 1364, 1365, 2387, 2388, 2389}) {
      SCOPED_TRACE((ours ? "this program, " : "another program, ") + std::to_string(steps));
      file.set(BY_CODE);
      for (int i = 0; i < steps; ++i) file.next();
      ASSERT_EQ(code(), code_of(steps - 1));
      const std::string name = "changed " + std::to_string(steps) + (ours ? "o" : "t");
      if (ours) {
        const int64_t here = file.pointer();
        item.CODE = code_of(steps);
        file.get(BY_CODE);
        item.NAME = name;
        file.put();
        ASSERT_EQ(errorcode(), 0);
        file.get_by_number(here);
      } else {
        stored("UPDATE \"ITM\" SET \"NAME\" = '" + name + "' WHERE \"CODE\" = '" + code_of(steps) + "'");
        std::this_thread::sleep_for(2 * kOtherWritesSeenWithin);
      }
      file.next();
      EXPECT_EQ(code(), code_of(steps));
      EXPECT_EQ(item.NAME.trimmed(), name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, LongWalk, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing

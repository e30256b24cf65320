// The remembered answers of the report lookups: what is found is always the answer
// remembered for that key, in memory that stays within its budget.
#include "reports/answer_memo.h"

#include <gtest/gtest.h>

#include <string>

namespace kel::reports {
namespace {

std::string key_of(int n) {
  char k[9];
  std::snprintf(k, sizeof k, "K%07d", n);
  return k;
}
std::string image_of(int n) { return std::string(16, char('a' + n % 26)) + key_of(n); }

TEST(AnswerMemoTest, RemembersRecordsAndRecordsNotOnFile) {
  AnswerMemo memo(8, 24, 10, 1 << 20);
  memo.remember(key_of(1), true, image_of(1).data());
  memo.remember(key_of(2), false, image_of(2).data());
  bool found = false;
  const char* one = memo.find(key_of(1), found);
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::string(one, 24), image_of(1));
  ASSERT_NE(memo.find(key_of(2), found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_EQ(memo.find(key_of(3), found), nullptr);
  // A second answer for a key replaces the first.
  memo.remember(key_of(1), false, image_of(5).data());
  EXPECT_EQ(std::string(memo.find(key_of(1), found), 24), image_of(5));
  EXPECT_FALSE(found);
}

// With room for every record of a file (a report has read them all ahead), every
// one is found, however often the lookups then remember answers again.
TEST(AnswerMemoTest, RoomForEveryRecordKeepsEveryOne) {
  constexpr int kRecords = 20000;
  AnswerMemo memo(8, 24, kRecords, size_t(64) << 20);
  for (int n = 0; n < kRecords; ++n) memo.remember(key_of(n), true, image_of(n).data());
  for (int n = 0; n < kRecords; n += 3) memo.remember(key_of(n), true, image_of(n).data());
  int missing = 0;
  for (int n = 0; n < kRecords; ++n) {
    bool found = false;
    const char* image = memo.find(key_of(n), found);
    if (!image || std::string(image, 24) != image_of(n)) ++missing;
  }
  EXPECT_EQ(missing, 0);
}

TEST(AnswerMemoTest, AFullMemoForgetsOldAnswersButNeverMixesThemUp) {
  struct Case {
    size_t wanted, budget;
  };
  for (const Case c : {Case{100000, 2048}, Case{50, 1 << 20}}) {
    SCOPED_TRACE(c.budget);
    AnswerMemo memo(8, 24, c.wanted, c.budget);
    EXPECT_LE(memo.capacity() * (8 + 24), c.budget);
    for (int n = 0; n < 5000; ++n) memo.remember(key_of(n), true, image_of(n).data());
    int remembered = 0;
    for (int n = 0; n < 5000; ++n) {
      bool found = false;
      const char* image = memo.find(key_of(n), found);
      if (!image) continue;
      ++remembered;
      EXPECT_EQ(std::string(image, 24), image_of(n));
    }
    EXPECT_GT(remembered, 0);
    EXPECT_LE(size_t(remembered), memo.capacity());
  }
}

}  // namespace
}  // namespace kel::reports

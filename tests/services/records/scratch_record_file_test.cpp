// Scratch record files: exclusive creation, records read back wherever they lie
// (still in memory, in the file, across its blocks) and the file's deletion.
#include "services/records/scratch_record_file.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/records/error_state.h"

namespace kel::records {
namespace {

class ScratchRecordFileTest : public ::testing::Test {
 protected:
  int64_t value_ = 0;

 private:
  kel::test_support::ScratchDir dir_;
};

TEST_F(ScratchRecordFileTest, CreateNeverReplacesAFile) {
  std::ofstream("$T123456.TMP") << "someone else's";
  {
    ScratchRecordFile file(sizeof value_, &value_);
    file.create("$T123456.TMP");
    EXPECT_EQ(errorcode(), kFileExists);
    EXPECT_FALSE(file.is_open());
  }
  std::ifstream in("$T123456.TMP");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
}

TEST_F(ScratchRecordFileTest, RecordsReadBackInMemoryOnFileAndAcrossBlocks) {
  // More records than one write block holds, so some are on the file and some not;
  // half added one by one, half in runs that straddle the write blocks.
  constexpr int64_t kRecords = 300000;
  ScratchRecordFile file(sizeof value_, &value_);
  file.create("$T654321.TMP");
  ASSERT_EQ(errorcode(), 0);
  for (int64_t n = 1; n <= kRecords / 2; ++n) {
    value_ = n * 7;
    file.add();
    ASSERT_EQ(errorcode(), 0);
  }
  std::vector<int64_t> run(999);
  for (int64_t n = kRecords / 2 + 1; n <= kRecords; n += int64_t(run.size())) {
    for (size_t i = 0; i < run.size(); ++i) run[i] = (n + int64_t(i)) * 7;
    file.add(run.data(), size_t(std::min<int64_t>(int64_t(run.size()), kRecords - n + 1)));
    ASSERT_EQ(errorcode(), 0);
  }
  EXPECT_EQ(file.records(), kRecords);
  EXPECT_GT(std::filesystem::file_size("$T654321.TMP"), 0u);
  for (int64_t n : {int64_t(1), int64_t(2047), int64_t(2048), int64_t(2049), int64_t(131072), int64_t(131073),
                    kRecords - 1, kRecords, int64_t(5), int64_t(200000)}) {
    value_ = -1;
    file.get_by_number(n);
    EXPECT_EQ(errorcode(), 0) << n;
    EXPECT_EQ(value_, n * 7) << n;
  }
  for (int64_t n : {int64_t(0), kRecords + 1}) {
    value_ = -1;
    file.get_by_number(n);
    EXPECT_EQ(errorcode(), kRecordNotFound) << n;
    EXPECT_EQ(value_, -1);
  }
}

TEST_F(ScratchRecordFileTest, TheFileIsDeletedWhenItsOwnerGoes) {
  {
    ScratchRecordFile file(sizeof value_, &value_);
    file.create("$T111111.TMP");
    file.add();
    EXPECT_TRUE(std::filesystem::exists("$T111111.TMP"));
  }
  EXPECT_FALSE(std::filesystem::exists("$T111111.TMP"));
  ScratchRecordFile file(sizeof value_, &value_);
  file.create("$T222222.TMP");
  file.remove();
  EXPECT_FALSE(std::filesystem::exists("$T222222.TMP"));
  EXPECT_FALSE(file.is_open());
}

}  // namespace
}  // namespace kel::records

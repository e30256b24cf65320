#include "data/file_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "data/records.h"
#include "services/records/error_state.h"
#include "support/scratch_dir.h"

namespace kel::data {
namespace {

class FileWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sbs_file().create();
    ASSERT_EQ(records::errorcode(), 0) << records::error();
    for (auto [software, system] : {std::pair{"WORD", "PC2"}, {"DBASE", "PC1"}, {"QPRO", "LAB"}, {"WORD", "PC1"}}) {
      SBS.SOFTWARE = software;
      SBS.SYSTEMID = system;
      sbs_file().add();
      ASSERT_EQ(records::errorcode(), 0) << records::error();
    }
  }
  void TearDown() override { close_all_files(); }

  // The installations a walk hands on, "SOFTWARE/SYSTEMID " each.
  static std::string seen_by(records::KeyId order, int stop_after = -1) {
    std::string seen;
    int left = stop_after;
    const bool read = walk(sbs_file(), order, [&] {
      seen += std::string(SBS.SOFTWARE.trimmed()) + "/" + std::string(SBS.SYSTEMID.trimmed()) + " ";
      return --left != 0;
    });
    EXPECT_TRUE(read) << records::error();
    return seen;
  }

  test_support::ScratchDir dir_;
};

TEST_F(FileWalkTest, EveryRecordInTheOrderUntilEachStops) {
  EXPECT_EQ(seen_by(SBS_KEY::BY_SOFTWARE), "DBASE/PC1 QPRO/LAB WORD/PC1 WORD/PC2 ");
  EXPECT_EQ(records::errorcode(), 0) << "the end of the file is no error";
  EXPECT_EQ(seen_by(SBS_KEY::BY_SYSTEMID), "QPRO/LAB DBASE/PC1 WORD/PC1 WORD/PC2 ");
  EXPECT_EQ(seen_by(records::kRecordOrder), "WORD/PC2 DBASE/PC1 QPRO/LAB WORD/PC1 ");
  EXPECT_EQ(seen_by(SBS_KEY::BY_SOFTWARE, 2), "DBASE/PC1 QPRO/LAB ");
}

TEST_F(FileWalkTest, AFailedReadEndsTheWalkWithItsError) {
  sbs_file().close();
  bool called = false;
  EXPECT_FALSE(walk(sbs_file(), SBS_KEY::BY_SOFTWARE, [&] { return called = true; }));
  EXPECT_EQ(records::errorcode(), records::kFileNotOpen);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kel::data

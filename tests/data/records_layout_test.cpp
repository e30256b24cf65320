// The five record layouts and their keys, as the data files define them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>

#include "data/records.h"

#include "support/scratch_dir.h"
#include "services/records/error_state.h"

namespace kel::data {
namespace {

using records::FieldType;
using records::Layout;

struct FieldRow {
  const char* name;
  FieldType type;
  size_t offset, length;
};

struct KeyRow {
  const char* name;
  bool unique;
  std::vector<std::string> components;
};

struct LayoutCase {
  const Layout& (*layout)();
  const char* prefix;
  const char* file_name;
  size_t length;
  std::vector<FieldRow> fields;
  std::vector<KeyRow> keys;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.prefix; }
};

constexpr FieldType S = FieldType::String;

const LayoutCase kLayouts[] = {
    {cat_layout, "CAT", "SWCAT010.DAT", 32, {{"CATEGORY", S, 0, 2}, {"DESCRIPTION", S, 2, 30}},
     {{"BY_CATEGORY", true, {"CATEGORY"}}}},
    {pub_layout, "PUB", "SWPUB010.DAT", 184,
     {{"NICKNAME", S, 0, 8}, {"FULLNAME", S, 8, 30}, {"ADDRESS1", S, 38, 30}, {"ADDRESS2", S, 68, 30},
      {"CITY", S, 98, 18}, {"STATE", S, 116, 2}, {"ZIP", S, 118, 10}, {"SALES", S, 128, 14},
      {"SUPPORT", S, 142, 14}, {"FAXSUPPORT", S, 156, 14}, {"BBSYSTEM", S, 170, 14}},
     {{"BY_NICKNAME", true, {"NICKNAME"}}}},
    {reg_layout, "REG", "SWREG010.DAT", 97,
     {{"NICKNAME", S, 0, 8}, {"PRODUCT", S, 8, 30}, {"VERSION", S, 38, 10}, {"LICENSE", S, 48, 1},
      {"USERS", FieldType::Short, 49, 2}, {"AUTHOR", S, 51, 8}, {"REGISTERNO", S, 59, 20},
      {"PURCHASEDATE", FieldType::Long, 79, 4}, {"PURCHASECOST", FieldType::Long, 83, 4},
      {"VENDORID", S, 87, 8}, {"CATEGORY", S, 95, 2}},
     {{"BY_NICKNAME", true, {"NICKNAME"}}, {"BY_AUTHOR", false, {"AUTHOR"}}, {"BY_CATEGORY", false, {"CATEGORY"}}}},
    {use_layout, "USE", "SWUSE010.DAT", 38, {{"SYSTEMID", S, 0, 8}, {"DESCRIPTION", S, 8, 30}},
     {{"BY_SYSTEMID", true, {"SYSTEMID"}}}},
    {sbs_layout, "SBS", "SWSBS010.DAT", 16, {{"SOFTWARE", S, 0, 8}, {"SYSTEMID", S, 8, 8}},
     {{"BY_SOFTWARE", true, {"SOFTWARE", "SYSTEMID"}}, {"BY_SYSTEMID", true, {"SYSTEMID", "SOFTWARE"}}}},
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, FieldsAndKeysAreThoseOfTheFile) {
  const LayoutCase& c = GetParam();
  const Layout& l = c.layout();
  EXPECT_EQ(l.prefix, c.prefix);
  EXPECT_EQ(l.file_name, c.file_name);
  EXPECT_EQ(l.record_length, c.length);
  ASSERT_EQ(l.fields.size(), c.fields.size());
  size_t end = 0;
  for (size_t i = 0; i < c.fields.size(); ++i) {
    SCOPED_TRACE(c.fields[i].name);
    EXPECT_EQ(l.fields[i].name, c.fields[i].name);
    EXPECT_EQ(l.fields[i].type, c.fields[i].type);
    EXPECT_EQ(l.fields[i].offset, c.fields[i].offset);
    EXPECT_EQ(l.fields[i].length, c.fields[i].length);
    EXPECT_EQ(l.fields[i].offset, end) << "gap or overlap";
    end = l.fields[i].offset + l.fields[i].length;
  }
  EXPECT_EQ(end, c.length);
  ASSERT_EQ(l.keys.size(), c.keys.size());
  for (size_t k = 0; k < c.keys.size(); ++k) {
    EXPECT_EQ(l.keys[k].name, c.keys[k].name);
    EXPECT_EQ(l.keys[k].unique, c.keys[k].unique);
    std::vector<std::string> components;
    for (int f : l.keys[k].components) components.emplace_back(l.fields[f].name);
    EXPECT_EQ(components, c.keys[k].components);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& instance) { return std::string(instance.param.prefix); });

// The record structs and the layout tables describe the same bytes.
TEST(RecordImages, StructMembersSitAtTheLayoutOffsets) {
  EXPECT_EQ(offsetof(RegRecord, USERS), reg_layout().fields[4].offset);
  EXPECT_EQ(offsetof(RegRecord, PURCHASEDATE), reg_layout().fields[7].offset);
  EXPECT_EQ(offsetof(RegRecord, CATEGORY), reg_layout().fields[10].offset);
  EXPECT_EQ(offsetof(PubRecord, BBSYSTEM), pub_layout().fields[10].offset);
  EXPECT_EQ(offsetof(SbsRecord, SYSTEMID), sbs_layout().fields[1].offset);
  REG.USERS = 0x1234;
  auto bytes = reinterpret_cast<const unsigned char*>(&REG);
  EXPECT_EQ(bytes[49], 0x34);  // little-endian
  EXPECT_EQ(bytes[50], 0x12);
  REG.USERS = 0;
}

class DataFiles : public ::testing::Test {
 protected:
  void TearDown() override { close_all_files(); }
  kel::test_support::ScratchDir dir_;
};

TEST_F(DataFiles, EachFileKeepsARecordUnderItsDosName) {
  for (records::IndexedFile* f : {&cat_file(), &pub_file(), &reg_file(), &use_file(), &sbs_file()}) {
    f->create();
    ASSERT_EQ(records::errorcode(), 0) << f->layout().file_name;
  }
  REG.NICKNAME = "wp";
  REG.PURCHASEDATE = 36528;
  reg_file().add();
  SBS.SOFTWARE = "wp";
  SBS.SYSTEMID = "pc1";
  sbs_file().add();
  close_all_files();
  EXPECT_TRUE(REG.NICKNAME.blank());
  for (const char* name : {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT", "SWSBS010.DAT"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  reg_file().open();
  REG.NICKNAME = "WP";
  reg_file().get(REG_KEY::BY_NICKNAME);
  EXPECT_EQ(records::errorcode(), 0);
  EXPECT_EQ(REG.NICKNAME.trimmed(), "wp");
  EXPECT_EQ(int32_t(REG.PURCHASEDATE), 36528);
  sbs_file().open();
  SBS.SYSTEMID = "PC1";
  SBS.SOFTWARE = "WP";
  sbs_file().get(SBS_KEY::BY_SYSTEMID);
  EXPECT_EQ(records::errorcode(), 0);
}

// The files stay open to the end of the run; the program's exit closes them, so no
// journal is left beside them.
TEST_F(DataFiles, FilesLeftOpenAreClosedAtExit) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cat_file().create();
    REG.NICKNAME = "wp";
    reg_file().create();
    reg_file().add();
    std::exit(records::errorcode());
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists("SWREG010.DAT"));
  EXPECT_FALSE(std::filesystem::exists("SWREG010.DAT-wal"));
  EXPECT_FALSE(std::filesystem::exists("SWCAT010.DAT-wal"));
}

}  // namespace
}  // namespace kel::data

// Key values: case folding, padding, byte order, and what keys and indexes refuse.
#include "item_file.h"

namespace kel::records::testing {
namespace {

struct OrderCase {
  const char* name;
  std::vector<std::string> added;
  std::vector<std::string> in_key_order;
};

const OrderCase kOrderCases[] = {
    {"lower case sorts among upper case", {"XA", "VX", "wp"}, {"VX", "wp", "XA"}},
    {"padding puts shorter values first", {"AB!", "AB", "AB\x1F"}, {"AB\x1F", "AB", "AB!"}},
    {"only a-z are folded", {"{", "a", "_"}, {"a", "_", "{"}},
    {"accented letters keep their codes", {"\x90", "\x82", "E"}, {"E", "\x82", "\x90"}},
};

class KeyOrder : public ItemFileTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(KeyOrder, NextReadsUpperCasedByteOrder) {
  for (const std::string& c : GetParam().added) ASSERT_NE(add(c), 0) << c;
  file.set(BY_CODE);
  EXPECT_EQ(codes_to_end(), GetParam().in_key_order);
  // The record keeps its case; only the key value is folded.
  file.clear();
  item.CODE = GetParam().added.back();
  EXPECT_EQ(file.key_value(BY_CODE), upper(item.CODE.view()));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_F(ItemFileTest, KeyValueLaysComponentsEndToEndAtFullWidth) {
  item.NAME = "ab";
  item.GROUP = "g1";
  EXPECT_EQ(file.key_value(BY_NAME_GROUP), pad("AB", 20) + pad("G1", 8));
}

struct WriteCase {
  const char* name;
  std::vector<std::array<const char*, 3>> existing;  // code, group, name
  std::array<const char*, 3> added;
  int code;
};

const WriteCase kWriteCases[] = {
    {"key refuses another case", {{"AB", "", "x"}}, {"ab", "", "y"}, kDuplicateKey},
    {"key refuses a second blank", {{"", "", "x"}}, {"", "", "y"}, kDuplicateKey},
    {"index accepts equal values", {{"A", "G1", "x"}}, {"B", "G1", "y"}, kOk},
    {"index accepts a second blank", {{"A", "", "x"}}, {"B", "", "y"}, kOk},
    {"two-part key refuses the same pair", {{"A", "G1", "same"}}, {"B", "g1", "SAME"}, kDuplicateKey},
    {"two-part key accepts one part equal", {{"A", "G1", "same"}}, {"B", "G2", "same"}, kOk},
};

class KeyWrites : public ItemFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(KeyWrites, AddIsRefusedWithNothingWritten) {
  for (const auto& e : GetParam().existing) ASSERT_NE(add(e[0], e[1], e[2]), 0);
  int64_t before = file.records();
  add(GetParam().added[0], GetParam().added[1], GetParam().added[2]);
  EXPECT_EQ(errorcode(), GetParam().code);
  EXPECT_EQ(file.records(), before + (GetParam().code == kOk ? 1 : 0));
  // What is on disk agrees with the count.
  EXPECT_EQ(stored("SELECT count(*) FROM \"ITM\""), std::to_string(file.records()) + "\n");
}

TEST_P(KeyWrites, PutIsRefusedAndTheRecordKeepsItsValues) {
  for (const auto& e : GetParam().existing) ASSERT_NE(add(e[0], e[1], e[2]), 0);
  int64_t n = add("TMP", "TMP", "TMP");
  ASSERT_NE(n, 0);
  item.CODE = GetParam().added[0];
  item.GROUP = GetParam().added[1];
  item.NAME = GetParam().added[2];
  file.put();
  EXPECT_EQ(errorcode(), GetParam().code);
  file.get_by_number(n);
  EXPECT_EQ(code(), GetParam().code == kOk ? GetParam().added[0] : "TMP");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWrites, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_F(ItemFileTest, GetByKeyIgnoresCaseAndIndexGivesTheFirstByNumber) {
  add("AB", "G1");
  add("CD", "G1");
  file.clear();
  item.CODE = "ab";
  file.get(BY_CODE);
  EXPECT_EQ(errorcode(), 0);
  EXPECT_EQ(code(), "AB");
  EXPECT_EQ(file.pointer(), 1);
  item.GROUP = "g1";
  file.get(BY_GROUP);
  EXPECT_EQ(file.pointer(), 1);
}

}  // namespace
}  // namespace kel::records::testing

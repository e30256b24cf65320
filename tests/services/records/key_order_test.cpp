// Key values: case folding, padding, byte order, and what keys and indexes refuse.
#include <cstring>

#include "item_file.h"

namespace kel::records::testing {
namespace {

struct OrderCase {
  const char* name;
  std::vector<std::string> added;
  std::vector<std::string> in_key_order;
};

// The given order tells the rules apart. "wp" is compared as "WP" and falls between "VX" and "XA",
// though an unfolded w (0x77) would follow X (0x58). "AB" is padded with spaces (0x20), so
// "AB\x1F" comes before it and "AB!" (0x21) after. Folded, a is 0x41, below _ (0x5F) and { (0x7B).
const OrderCase kOrderCases[] = {
    {"lower case sorts among upper case", {"XA", "VX", "wp"}, {"VX", "wp", "XA"}},
    {"padding puts shorter values first", {"AB!", "AB", "AB\x1F"}, {"AB\x1F", "AB", "AB!"}},
    {"only a-z are folded", {"{", "a", "_"}, {"a", "_", "{"}},
    {"accented letters keep their codes", {"\x90", "\x82", "E"}, {"E", "\x82", "\x90"}},
};

class KeyOrder : public ItemFileCases<OrderCase> {};

TEST_P(KeyOrder, NextReadsUpperCasedByteOrder) {
  for (const std::string& c : param().added) ASSERT_NE(add(c), 0) << c;
  file.set(BY_CODE);
  EXPECT_EQ(codes_to_end(), param().in_key_order);
  // The record keeps its case; only the key value is folded.
  file.clear();
  // No record is read here: the key value is computed from what the buffer holds now.
  item.CODE = param().added.back();
  EXPECT_EQ(file.key_value(BY_CODE), upper(item.CODE.view()));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyOrder, ::testing::Combine(kBothStores, ::testing::ValuesIn(kOrderCases)),
                         store_case_name<OrderCase>);

class KeyValues : public ItemFile {};

TEST_P(KeyValues, KeyValueLaysComponentsEndToEndAtFullWidth) {
  item.NAME = "ab";
  item.GROUP = "g1";
  // NAME fills bytes 0 to 19 and GROUP bytes 20 to 27, so the second component starts at the same
  // place however short the first is.
  EXPECT_EQ(file.key_value(BY_NAME_GROUP), pad("AB", 20) + pad("G1", 8));
}

// Every byte value at every place of a value eight bytes and more long (folded
// eight at a time) and of its last few: only a-z change.
TEST_P(KeyValues, OnlyAsciiLettersAreFoldedWhereverTheyLie) {
  for (int first = 0; first < 256; ++first) {
    std::string name(20, ' '), group(8, ' ');
    // For a fixed place i, the 256 values of first give each byte value once. The factors 37 and
    // 101 make neighbours differ: from first 0, name[1] is 37 and name[7] is 259 % 256 = 3.
    for (size_t i = 0; i < name.size(); ++i) name[i] = char((first + 37 * int(i)) % 256);
    for (size_t i = 0; i < group.size(); ++i) group[i] = char((first + 101 * int(i)) % 256);
    // Copied raw, so that zero bytes and bytes above 127 reach the field without passing through
    // its assignment.
    std::memcpy(item.NAME.data, name.data(), name.size());
    std::memcpy(item.GROUP.data, group.data(), group.size());
    std::string expected = name + group;
    for (char& c : expected)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    ASSERT_EQ(file.key_value(BY_NAME_GROUP), expected) << "from byte " << first;
  }
}

struct WriteCase {
  const char* name;
  std::vector<std::array<const char*, 3>> existing;  // code, group, name
  std::array<const char*, 3> added;
  int code;
};

// Codes differ in the rows about an index or the two-part key, and names differ in the rows about
// the code key, so a refusal can come only from the key the row is about.
const WriteCase kWriteCases[] = {
    {"key refuses another case", {{"AB", "", "x"}}, {"ab", "", "y"}, kDuplicateKey},
    {"key refuses a second blank", {{"", "", "x"}}, {"", "", "y"}, kDuplicateKey},
    {"index accepts equal values", {{"A", "G1", "x"}}, {"B", "G1", "y"}, kOk},
    {"index accepts a second blank", {{"A", "", "x"}}, {"B", "", "y"}, kOk},
    {"two-part key refuses the same pair", {{"A", "G1", "same"}}, {"B", "g1", "SAME"}, kDuplicateKey},
    {"two-part key accepts one part equal", {{"A", "G1", "same"}}, {"B", "G2", "same"}, kOk},
};

class KeyWrites : public ItemFileCases<WriteCase> {};

TEST_P(KeyWrites, AddIsRefusedWithNothingWritten) {
  for (const auto& e : param().existing) ASSERT_NE(add(e[0], e[1], e[2]), 0);
  int64_t before = file.records();
  add(param().added[0], param().added[1], param().added[2]);
  EXPECT_EQ(errorcode(), param().code);
  EXPECT_EQ(file.records(), before + (param().code == kOk ? 1 : 0));
  // What is on disk agrees with the count.
  EXPECT_EQ(stored("SELECT count(*) FROM \"ITM\""), std::to_string(file.records()) + "\n");
}

TEST_P(KeyWrites, PutIsRefusedAndTheRecordKeepsItsValues) {
  for (const auto& e : param().existing) ASSERT_NE(add(e[0], e[1], e[2]), 0);
  // A record with values of its own, which the put below tries to turn into the row's added
  // values.
  int64_t n = add("TMP", "TMP", "TMP");
  ASSERT_NE(n, 0);
  item.CODE = param().added[0];
  item.GROUP = param().added[1];
  item.NAME = param().added[2];
  file.put();
  EXPECT_EQ(errorcode(), param().code);
  // After a refused put the buffer may still hold the new values, so the record is read again by
  // its number to see what the store has.
  file.get_by_number(n);
  EXPECT_EQ(code(), param().code == kOk ? param().added[0] : "TMP");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWrites, ::testing::Combine(kBothStores, ::testing::ValuesIn(kWriteCases)),
                         store_case_name<WriteCase>);

// Both records have group G1, so the group alone does not pick one: AB, added first, has number 1
// and must be the one read.
TEST_P(KeyValues, GetByKeyIgnoresCaseAndIndexGivesTheFirstByNumber) {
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

INSTANTIATE_TEST_SUITE_P(Stores, KeyValues, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing

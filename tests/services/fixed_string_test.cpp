/*
 * Checks that text of fixed width is padded with blanks or cut to its size, and that integers kept
 * as bytes have the lowest byte first.
 */
#include "services/fixed_string.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(FixedString, PadsCutsAndTrims) {
  Str<5> s("ab");
  EXPECT_EQ(s.view(), "ab   ");
  s = "abcdefg";
  EXPECT_EQ(s.view(), "abcde");
  s.clear();
  EXPECT_TRUE(s.blank());
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(upper("wp51-é"), "WP51-é");  // only a-z change
}

TEST(FixedString, CenterPutsTheOddBlankLeft) {
  EXPECT_EQ(center("ab", 5), "  ab ");
  // The text has 27 characters, which leaves 53 blanks: 27 go left and 26 right.
  EXPECT_EQ(center("Opening KELVANOR Data Files", 80),
            std::string(27, ' ') + "Opening KELVANOR Data Files" + std::string(26, ' '));
  EXPECT_EQ(center("toolong", 4), "tool");
}

TEST(FixedString, LittleEndianIntegersAreByteExact) {
  Long n;
  n = -2;
  // As 32 bits, -2 is FFFFFFFE in hex, so FE comes first.
  EXPECT_EQ(n.bytes[0], 0xFE);
  EXPECT_EQ(n.bytes[3], 0xFF);
  EXPECT_EQ(n.get(), -2);
  Short s;
  s = 0x0123;
  EXPECT_EQ(s.bytes[0], 0x23);
  EXPECT_EQ(s.bytes[1], 0x01);
}

}  // namespace
}  // namespace kel

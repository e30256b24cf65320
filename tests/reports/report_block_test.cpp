#include "reports/report_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reports/report_bytes.h"

namespace kel::reports::testing {
namespace {

std::string image(const Block& block) {
  std::string out;
  block.render(out);
  return out;
}

TEST(BlockImage, LineEndsFollowTheRule) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string bytes;
  };
  const Case kCases[] = {
      {"zero lines: a single CR", {}, "\r"},
      {"one line", {"A"}, "A\r\n\r"},
      {"two lines", {"A", "B"}, "A\n\rB\r\n\r"},
      {"an empty line adds an LF to the line before it", {"A", "", "B"}, "A\n\n\rB\r\n\r"},
      {"empty lines at the end go after the last CR", {"A", "", ""}, "A\r\n\n\n\r"},
      {"a first empty line is a line of its own", {"", "B"}, "\n\rB\r\n\r"},
      {"one empty line", {""}, "\r\n\r"},
      {"trailing blanks are kept", {"A  ", "B "}, "A  \n\rB \r\n\r"},
  };
  for (const Case& c : kCases) {
    Block block(c.lines);
    EXPECT_TRUE(same_bytes(image(block), c.bytes)) << c.name;
    EXPECT_EQ(block.lines(), int(c.lines.size())) << c.name;
  }
}

TEST(BlockImage, FooterBytesAreWrittenAsGiven) {
  Block footer = Block::bytes("\f\r\r", 0);
  EXPECT_EQ(image(footer), "\f\r\r");
  EXPECT_EQ(footer.lines(), 0);
}

TEST(BlockSlots, FilledWhenWrittenCutOrPaddedToTheirWidth) {
  Str<8> nickname("WORDPERF");
  Short users;
  Long cost;
  Long day;
  Block block({at({{1, "N:"}}), "", ""},
              {copied(1, 4, nickname, 4), copied(1, 9, nickname, 10),
               formatted(3, 1, users, screen::Picture::number(3)),
               formatted(3, 5, cost, screen::Picture::number(8, 2, true)), formatted_date(3, 14, day)});
  // A slot on a line makes it a printed line as wide as the slot's end.
  EXPECT_EQ(image(block), "N: WORD WORDPERF  \n\n\r" + std::string(21, ' ') + "\r\n\r");

  nickname = "DB";
  users = 25;
  cost = 1234;
  day = 70194;
  EXPECT_EQ(image(block), "N: DB   DB        \n\n\r 25 1,234.00 03/05/93\r\n\r");

  // Too wide for its picture: asterisks, not a number cut short.
  users = 1000;
  cost = 10000;
  EXPECT_EQ(image(block), "N: DB   DB        \n\n\r*** ******** 03/05/93\r\n\r");
}

// A value on file may hold any byte: each control byte, 0x7F and 0xFF prints as a
// blank wherever it lies in a slot, and every other byte as it is.
TEST(BlockSlots, UnprintableBytesOfAValuePrintAsBlanks) {
  constexpr size_t kWidth = 13;  // eight bytes tested at once, then five one by one
  char value[kWidth] = {};
  Block block({""}, {copied(1, 1, int(kWidth), value, kWidth)});
  for (int byte = 0; byte < 256; ++byte) {
    const bool unprintable = byte < 0x20 || byte == 0x7F || byte == 0xFF;
    for (size_t at = 0; at < kWidth; ++at) {
      std::memset(value, 'a' + int(at), kWidth);
      value[at] = char(byte);
      std::string expected(value, kWidth);
      if (unprintable) expected[at] = ' ';
      ASSERT_EQ(image(block), expected + "\r\n\r") << "byte " << byte << " at " << at;
    }
  }
}

}  // namespace
}  // namespace kel::reports::testing

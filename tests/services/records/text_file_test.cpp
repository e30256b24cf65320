// Sequential text files: lines appended with CR LF and read back by position.
#include <fstream>

#include "item_file.h"
#include "services/records/text_file.h"

namespace kel::records::testing {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class TextFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  TextFile log{"ERROR.LOG"};
};

TEST_F(TextFileTest, AddAppendsWithoutTrailingBlanksAndOnDiskAtOnce) {
  log.create();
  ASSERT_EQ(errorcode(), 0);
  for (const char* line : {"first   ", "", "  indented", "tab\t "}) log.add(line);
  // The log is still open here, so each add must have reached the file by itself, without waiting
  // for close. Only blanks at the end are dropped: the indent stays, a tab survives, and an empty
  // line is a bare CR LF.
  EXPECT_EQ(contents("ERROR.LOG"), "first\r\n\r\n  indented\r\ntab\t\r\n");
  log.close();
  log.open();
  log.add("again");
  EXPECT_EQ(contents("ERROR.LOG"), "first\r\n\r\n  indented\r\ntab\t\r\nagain\r\n");
}

// A write that finds no room is told as that, not as a refusal.
TEST_F(TextFileTest, AFullDiskIsToldAsDiskFull) {
  // On Linux this device opens normally and refuses every write for lack of space, so the error
  // can only come from add.
  TextFile full{"/dev/full"};
  full.open();
  ASSERT_EQ(errorcode(), 0) << error();
  full.add("a line");
  EXPECT_EQ(errorcode(), kDiskFull);
  EXPECT_EQ(error(), "DISK FULL");
}

TEST_F(TextFileTest, NextReadsLinesWithTheirPositionsAndLengths) {
  std::ofstream("ERROR.LOG", std::ios::binary) << "one\r\ntwo\nthree";
  log.open();
  ASSERT_EQ(errorcode(), 0);
  struct Line {
    std::string text;
    int64_t pointer, bytes;
  };
  std::vector<Line> read;
  while (!log.eof()) {
    log.next();
    ASSERT_EQ(errorcode(), 0);
    read.push_back({log.line(), log.pointer(), log.bytes()});
  }
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].text, "one");
  EXPECT_EQ(read[1].text, "two");
  EXPECT_EQ(read[2].text, "three");
  // "one" and its CR LF fill bytes 0 to 4, so "two" starts at 5; its length of 4 counts the lone
  // LF, and "three" has no line end to count.
  EXPECT_EQ(read[1].pointer, 5);
  EXPECT_EQ(read[1].bytes, 4);
  EXPECT_EQ(read[2].bytes, 5);
  log.next();
  EXPECT_EQ(errorcode(), kRecordNotAvailable);
  log.set(read[1].pointer);
  log.next();
  EXPECT_EQ(log.line(), "two");
}

TEST_F(TextFileTest, AddBetweenReadsKeepsTheReadPosition) {
  log.create();
  log.add("a");
  log.add("b");
  log.set(0);
  log.next();
  // Writing goes to the end of the file, while the next read must still continue behind "a".
  log.add("c");
  log.next();
  EXPECT_EQ(log.line(), "b");
  log.next();
  EXPECT_EQ(log.line(), "c");
  EXPECT_TRUE(log.eof());
}

TEST_F(TextFileTest, OpenResults) {
  log.open();
  EXPECT_EQ(errorcode(), kFileNotFound);
  log.create();
  // create leaves the file open, which is why the open after it is refused.
  log.open();
  EXPECT_EQ(errorcode(), kFileAlreadyOpen);
  log.add("x");
  log.create();  // truncates
  EXPECT_EQ(contents("ERROR.LOG"), "");
}

}  // namespace
}  // namespace kel::records::testing

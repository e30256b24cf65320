// The viewer's line index: its file's name and life, and the numbering of lines
// with long runs of blank lines cut to two.
#include "reports/viewer_line_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "services/records/raw_file.h"
#include "shell/shell_fixture.h"

namespace kel::reports::viewer {
namespace {

class LineIndexTest : public shell::testing::ShellTest {};

TEST_F(LineIndexTest, TheIndexFileIsNamedAtRandomAndLivesAsLongAsTheIndex) {
  write_file("REPORT.TXT", "\rA\n");
  records::RawFile report;
  report.open("REPORT.TXT");
  LineReader reader(report);
  std::string name;
  {
    LineIndex first(reader, [] {});
    first.create();
    LineIndex second(reader, [] {});
    second.create();
    name = first.file_name();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\$T[1-9][0-9]{5}\.TMP)"))) << name;
    EXPECT_NE(second.file_name(), name);
    EXPECT_TRUE(exists(name));
  }
  EXPECT_FALSE(exists(name));
}

TEST_F(LineIndexTest, OnlyTheFirstTwoBlankLinesOfARunAreNumbered) {
  write_file("REPORT.TXT", "\rA\n\r\n\n\r  \n\n\n\rB\n\n\rC\n\n\n\n");
  records::RawFile report;
  report.open("REPORT.TXT");
  LineReader reader(report);
  LineIndex index(reader, [] {});
  index.create();
  const char* kExpected[] = {"A", "", "", "B", "", "C", "", ""};
  LineText text;
  // Backwards from the end, so that the later reads come from the index.
  EXPECT_FALSE(index.read_line(9, text));
  EXPECT_TRUE(index.all_read());
  EXPECT_EQ(index.lines_indexed(), 8);
  for (int n = 8; n >= 1; --n) {
    ASSERT_TRUE(index.read_line(n, text));
    EXPECT_EQ(text.trimmed(), kExpected[n - 1]) << n;
  }
  EXPECT_FALSE(index.read_line(0, text));
}

}  // namespace
}  // namespace kel::reports::viewer

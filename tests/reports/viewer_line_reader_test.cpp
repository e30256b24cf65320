// Report lines as the viewer reads them: overprinting, the 255-column cut, the
// blank-line test and the ends of a line, through the fast scan and the byte-by-byte
// text alike, also where a line crosses the reader's buffer.
#include "reports/viewer_line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reports/viewer_line_scan.h"
#include "services/records/raw_file.h"
#include "shell/shell_fixture.h"

namespace kel::reports::viewer {
namespace {

TEST(BlankLine, OnlyWhatStaysInTheFirst255ColumnsCounts) {
  struct Case {
    const char* name;
    std::string bytes;
    bool blank;
  };
  const Case kCases[] = {
      {"empty", "", true},
      {"blanks and CRs", "  \r   \r", true},
      {"text", "\rText", false},
      {"text then a CR", "\rText\r", false},
      {"overprinted by a blank", "X\r ", true},
      {"only the first column overprinted", "  X\r ", false},
      {"a shorter overprint keeps the rest", "AB\rC", false},
      {"a form feed is a character", "\r\f\r", false},
      {"column 255 is shown", std::string(254, ' ') + "X", false},
      {"column 256 is dropped", std::string(255, ' ') + "X", true},
      {"dropped columns cannot overprint", "X" + std::string(300, ' ') + "\r" + std::string(255, ' '), true},
  };
  for (const Case& c : kCases) EXPECT_EQ(blank_line(c.bytes), c.blank) << c.name;
}

// The fast scan finds the lines and decides blank lines as the column-by-column
// reference does, on random reports made of the bytes that matter, with lines of
// every length around the 64-byte blocks and the 255-column cut.
TEST(ScanLines, AgreesWithTheReferenceOnRandomReports) {
  std::mt19937 random(7);
  const char kBytes[] = {' ', ' ', ' ', '\r', 'x', '\f'};
  for (int report = 0; report < 200; ++report) {
    std::vector<std::string> lines;
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
      const size_t length = random() % (i % 10 == 0 ? 320 : 70);
      std::string line;
      for (size_t j = 0; j < length; ++j) line += kBytes[random() % std::size(kBytes)];
      lines.push_back(line);
      bytes += line + "\n";
    }
    lines.push_back("\rlast");
    bytes += lines.back() + "\n";
    const bool unterminated = report % 2 == 1;
    if (unterminated) bytes.pop_back();
    std::vector<LineEnd> found(lines.size() + 1);
    const ScanResult result = scan_lines(bytes.data(), bytes.size(), true, 1000, found.data(), found.size());
    ASSERT_EQ(result.lines, lines.size());
    size_t start = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      start += i == 0 ? 0 : lines[i - 1].size() + 1;
      ASSERT_EQ(found[i].next, 1000 + int64_t(std::min(start + lines[i].size() + 1, bytes.size()))) << i;
      ASSERT_EQ(found[i].blank, blank_line(lines[i])) << testing::PrintToString(lines[i]);
    }
    // Not at the end of the file, the last line without its LF is not complete.
    if (unterminated) {
      ASSERT_EQ(scan_lines(bytes.data(), bytes.size(), false, 0, found.data(), found.size()).lines, lines.size() - 1);
    }
  }
}

// A batch ends exactly at its size, whatever the size, wherever the lines end.
TEST(ScanLines, BatchesStopAtTheirSize) {
  std::string bytes;
  // Blocks of exactly eight lines, then lines of mixed lengths.
  for (int i = 0; i < 300; ++i) bytes += std::string(size_t(i < 200 ? 7 : i % 13), 'x') + "\n";
  for (size_t max = 1; max <= 40; ++max) {
    std::vector<LineEnd> found(max + 1, LineEnd{-1, false});
    size_t offset = 0, lines = 0;
    for (;;) {
      const ScanResult result = scan_lines(bytes.data() + offset, bytes.size() - offset, true, 0, found.data(), max);
      ASSERT_LE(result.lines, max);
      ASSERT_EQ(found[max].next, -1) << "written past the batch of " << max;
      if (result.lines == 0) break;
      lines += result.lines;
      offset += size_t(found[result.lines - 1].next);
    }
    EXPECT_EQ(lines, 300u) << max;
  }
}

TEST(ScanLines, ACtrlZEndsTheText) {
  struct Case {
    std::string bytes;
    size_t lines;
    int64_t text_end;
  };
  const Case kCases[] = {{"\rOne\nTwo\x1Athree\n", 2, 8}, {"\rOne\n\x1A\rHidden\n", 1, 5}, {"\x1A", 0, 0}};
  for (const Case& c : kCases) {
    LineEnd found[4];
    const ScanResult result = scan_lines(c.bytes.data(), c.bytes.size(), true, 0, found, 4);
    EXPECT_TRUE(result.ctrl_z) << c.bytes;
    EXPECT_EQ(result.lines, c.lines) << c.bytes;
    EXPECT_EQ(result.text_end, c.text_end) << c.bytes;
  }
}

class LineReaderTest : public shell::testing::ShellTest {
 protected:
  LineReader& reader_of(const std::string& bytes) {
    write_file("REPORT.TXT", bytes);
    file_.close();
    file_.open("REPORT.TXT");
    EXPECT_TRUE(file_.is_open());
    reader_.emplace(file_);
    return *reader_;
  }

  struct Line {
    int64_t start, next;
    bool blank;
    std::string text;
  };
  // Every line from the start, by scan, each with its text by read.
  std::vector<Line> lines_of(const std::string& bytes) {
    LineReader& reader = reader_of(bytes);
    std::vector<Line> lines;
    LineEnd batch[3];  // a small batch, to go through several
    size_t count = 0;
    for (int64_t at = 0; reader.scan(at, batch, count) == LineReader::Result::Line;) {
      for (size_t i = 0; i < count; ++i) {
        lines.push_back({at, batch[i].next, batch[i].blank, ""});
        at = batch[i].next;
      }
    }
    for (Line& line : lines) {
      LineText text;
      EXPECT_EQ(reader.read(line.start, text), LineReader::Result::Line);
      EXPECT_EQ(line.blank, text.blank()) << "at " << line.start;
      line.text = text.trimmed();
    }
    return lines;
  }

 private:
  records::RawFile file_;
  std::optional<LineReader> reader_;
};

TEST_F(LineReaderTest, LinesEndAtLfCtrlZOrTheEndOfTheFile) {
  const std::vector<Line> lines = lines_of("\rOne\r\n\rTwo\n\n\rABCDEF\rXY\n\r\f\rFour\rLast\x1A\rNever\n");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "One");
  EXPECT_EQ(lines[1].text, "Two");
  EXPECT_EQ(lines[1].start, 6);
  EXPECT_TRUE(lines[2].blank);
  EXPECT_EQ(lines[3].text, "XYCDEF");
  EXPECT_EQ(lines[4].text, "Last");  // the form feed was overprinted too
  EXPECT_EQ(lines[4].next, lines[4].start + 12);  // the Ctrl-Z

  const std::vector<Line> unterminated = lines_of("\rOne\n\rTwo");
  ASSERT_EQ(unterminated.size(), 2u);
  EXPECT_EQ(unterminated[1].text, "Two");
  EXPECT_EQ(unterminated[1].next, 9);
}

TEST_F(LineReaderTest, LongLinesAreCutAt255AndCrossTheBufferWhole) {
  struct Case {
    const char* name;
    std::string first;  // a first line that moves the second across the buffer's end
    std::string second;
    std::string text;
  };
  const std::string wide(300, 'w');
  const std::string huge(3 << 20, 'h');
  const size_t buffer = 1 << 20;
  const Case kCases[] = {
      {"300 columns", "", wide, std::string(255, 'w')},
      {"across the buffer's end", std::string(buffer - 10, 'a'), "0123456789ABCDEF", "0123456789ABCDEF"},
      {"an overprint after megabytes", "", huge + "\rXY", "XY" + std::string(253, 'h')},
      {"a blank overprint after megabytes", "", "x" + huge.substr(0, 2 << 20) + "\r ", " " + std::string(254, 'h')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> lines = lines_of(c.first + "\n" + c.second + "\n\rafter\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].start, int64_t(c.first.size() + 1));
    EXPECT_EQ(lines[1].next, int64_t(c.first.size() + c.second.size() + 2));
    EXPECT_EQ(lines[1].text, c.text);
    EXPECT_EQ(lines[2].text, "after");
  }
}

}  // namespace
}  // namespace kel::reports::viewer

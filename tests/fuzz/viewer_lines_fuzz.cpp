// The viewer's line reader and line index against a plain model of a report
// file's lines: a line runs to an LF (consumed), a Ctrl-Z or the end; its text is
// 255 columns that start blank, a CR goes back to column 1, every other byte is
// written and advances, bytes beyond column 255 are dropped; a Ctrl-Z ends the
// text. The index numbers the lines with every run of blank lines cut to two.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "reports/viewer_line_index.h"
#include "reports/viewer_line_reader.h"
#include "services/records/raw_file.h"
#include "support/scratch_dir.h"

namespace {

using namespace kel::reports::viewer;

struct ModelLine {
  int64_t start, next;
  std::string text;
  bool blank;
};

std::vector<ModelLine> model_lines(const std::string& bytes) {
  std::vector<ModelLine> lines;
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  size_t pos = 0;
  while (pos < end) {
    ModelLine line{int64_t(pos), 0, std::string(kLineWidth, ' '), true};
    size_t col = 0;
    for (; pos < end && bytes[pos] != '\n'; ++pos) {
      if (bytes[pos] == '\r') {
        col = 0;
      } else if (col < size_t(kLineWidth)) {
        line.text[col++] = bytes[pos];
      } else {
        ++col;
      }
    }
    if (pos < end) ++pos;
    line.next = int64_t(pos);
    line.blank = line.text.find_first_not_of(' ') == std::string::npos;
    lines.push_back(line);
  }
  return lines;
}

void require(bool ok) {
  if (!ok) std::abort();
}

void check_reader(LineReader& reader, const std::vector<ModelLine>& lines, size_t span) {
  LineEnd ends[64];
  size_t i = 0;
  int64_t position = 0;
  for (;;) {
    size_t count = 0;
    LineReader::Result r = reader.scan(position, {ends, span}, count);
    require(r != LineReader::Result::Error);
    if (r == LineReader::Result::End) break;
    require(count >= 1 && count <= span);
    for (size_t k = 0; k < count; ++k, ++i) {
      require(i < lines.size() && ends[k].next == lines[i].next && ends[k].blank == lines[i].blank);
    }
    position = ends[count - 1].next;
  }
  require(i == lines.size());
  LineText text;
  for (const ModelLine& line : lines) {
    require(reader.read(line.start, text) == LineReader::Result::Line);
    require(text.view() == line.text);
  }
}

void check_index(LineReader& reader, const std::vector<ModelLine>& lines, uint8_t order) {
  std::vector<const ModelLine*> numbered;
  int run = 0;
  for (const ModelLine& line : lines) {
    run = line.blank ? run + 1 : 0;
    if (run <= 2) numbered.push_back(&line);
  }
  LineIndex index(reader, [] {});
  index.create();
  LineText text;
  const int64_t n = int64_t(numbered.size());
  // Forward, or from the far end first (the index reads ahead to it, then serves
  // the rest from its file).
  for (int64_t k = 1; k <= n + 1; ++k) {
    int64_t line = order & 1 ? n + 2 - k : k;
    bool read = index.read_line(line, text);
    require(read == (line <= n));
    if (read) require(text.view() == numbered[size_t(line - 1)]->text);
  }
  require(index.lines_indexed() == n && index.all_read());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // One directory for the whole run, entered for each input only, so that
  // libFuzzer's relative corpus paths keep working.
  static const kel::test_support::ScratchDir dir(kel::test_support::ScratchDir::kApart);
  const kel::test_support::CurrentDir in_dir(dir.path());
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream("REPORT.TXT", std::ios::binary | std::ios::trunc) << bytes;
  kel::records::RawFile file;
  file.open("REPORT.TXT");
  require(file.is_open());
  const std::vector<ModelLine> lines = model_lines(bytes);
  LineReader reader(file);
  check_reader(reader, lines, 1 + data[0] % 64);
  LineReader fresh(file);
  check_index(fresh, lines, data[0] >> 6);
  return 0;
}

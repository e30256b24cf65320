// The report file as the viewer reads it: one line at a time from a byte position.
//
// A line's bytes run to a line feed (consumed), a Ctrl-Z or the end of the file.
// Its text is a 255-column buffer that starts blank: a CR sets the write column
// back to 1, so later bytes overprint earlier ones; every other byte, the form
// feed included, is written at the column and advances it; bytes beyond column 255
// are dropped. A Ctrl-Z marks the end of the report's text, as in DOS text files:
// the line ends there and nothing after it is read.
//
// The file is read through one buffer: a position inside it costs no system call,
// so a page of neighbouring lines is read with one call, and scanning forward reads
// large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "reports/viewer_line_scan.h"
#include "services/fixed_string.h"
#include "services/records/raw_file.h"

namespace kel::reports::viewer {

constexpr int kLineWidth = 255;
using LineText = Str<kLineWidth>;

// Whether the text of a line with these bytes (its LF or Ctrl-Z not included) is
// all blanks.
bool blank_line(std::string_view bytes);

class LineReader {
 public:
  // REQUIRES: `file` is open and outlives the reader.
  explicit LineReader(records::RawFile& file);

  enum class Result { Line, End, Error };  // Error: the error state tells which

  // The lines from byte position `start` (0-based) on, when reading forward through
  // the file: where each ends and whether it is blank, without building their
  // text; as many as the buffer holds, at most lines.size(), at least one unless
  // the result is End (`start` at the end of the file or of the text).
  Result scan(int64_t start, std::span<LineEnd> lines, size_t& count);
  // The text of the line that starts at `start`; a position at the end gives a
  // blank line.
  Result read(int64_t start, LineText& text);

 private:
  // Makes the buffer hold the file from `position` (at most `size` bytes, fewer at
  // the end of the file). False on a read error.
  bool load(int64_t position, size_t size);
  bool holds(int64_t position) const { return position >= at_ && position < at_ + int64_t(length_); }
  // The complete lines from `start` that the buffer holds. REQUIRES: holds(start).
  size_t complete_lines(int64_t start, std::span<LineEnd> lines);
  // Builds the text of the line at `start` byte by byte, loading `window` bytes at
  // a time when it runs beyond the buffer.
  Result build(int64_t start, size_t window, LineText& text, int64_t& next);

  records::RawFile& file_;
  std::vector<char> buffer_;
  int64_t at_ = 0;        // file position of buffer_[0]
  size_t length_ = 0;     // bytes held
  bool reaches_end_ = false;  // the buffer holds the last byte of the file
  int64_t end_of_text_;   // position of the Ctrl-Z once found, else the largest value
};

}  // namespace kel::reports::viewer

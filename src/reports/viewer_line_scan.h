// The fast way through a report when reading forward: where each line ends and
// whether its text is blank, found from bit masks of 64 bytes at a time without
// building any text. Agrees with blank_line() (viewer_line_reader.h), which it
// falls back on for the rare lines the masks cannot decide (a non-blank byte that
// a later CR may overprint, a line wider than 255 columns).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kel::reports::viewer {

struct LineEnd {
  int64_t next;  // where the next line starts: after the LF, or at a Ctrl-Z or the end
  bool blank;
};

struct ScanResult {
  size_t lines;      // complete lines found
  bool ctrl_z;       // a Ctrl-Z was found: the text ends there
  int64_t text_end;  // its position, when found
};

// Complete lines from the start of `bytes`, which lie at file position `origin`,
// at most `max` of them, into `lines` (positions are file positions).
// A Ctrl-Z ends the text as the end of the file does: it ends the line before it
// (no line when it follows an LF) and the scan. A line that runs to `size`
// without an LF or a Ctrl-Z counts only when `at_end` says that the file ends
// there.
ScanResult scan_lines(const char* bytes, size_t size, bool at_end, int64_t origin, LineEnd* lines, size_t max);

}  // namespace kel::reports::viewer

#include "reports/viewer_line_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "services/records/error_state.h"

namespace kel::reports::viewer {
namespace {

constexpr size_t kScanBlock = 1 << 18;  // reading forward through the file
constexpr size_t kPageBlock = 1 << 14;  // re-reading a page of indexed lines
constexpr char kCtrlZ = 0x1A;

}  // namespace

bool blank_line(std::string_view bytes) {
  // A column ends up holding the byte of the last CR-separated segment that reaches
  // it, so the segments are walked from the last one, looking only at the columns
  // no later segment covers.
  const char* line = bytes.data();
  size_t segment_end = bytes.size();
  size_t covered = 0;
  for (;;) {
    const void* cr = memrchr(line, '\r', segment_end);
    size_t segment_begin = cr ? size_t(static_cast<const char*>(cr) - line) + 1 : 0;
    size_t reach = std::min<size_t>(segment_end - segment_begin, kLineWidth);
    for (size_t col = covered; col < reach; ++col) {
      if (line[segment_begin + col] != ' ') return false;
    }
    covered = std::max(covered, reach);
    if (!cr || covered == size_t(kLineWidth)) return true;
    segment_end = segment_begin - 1;
  }
}

LineReader::LineReader(records::RawFile& file)
    : file_(file), buffer_(kScanBlock), end_of_text_(std::numeric_limits<int64_t>::max()) {}

bool LineReader::load(int64_t position, size_t size) {
  size_t got = file_.read(position, buffer_.data(), size);
  if (records::errorcode() != 0) {
    length_ = 0;
    return false;
  }
  at_ = position;
  length_ = got;
  reaches_end_ = got < size;
  return true;
}

size_t LineReader::complete_lines(int64_t start, std::span<LineEnd> lines) {
  const int64_t stop = std::min(at_ + int64_t(length_), end_of_text_);
  const ScanResult found = scan_lines(buffer_.data() + (start - at_), size_t(stop - start),
                                      reaches_end_ || stop == end_of_text_, start, lines.data(), lines.size());
  if (found.ctrl_z) end_of_text_ = found.text_end;
  return found.lines;
}

LineReader::Result LineReader::scan(int64_t start, std::span<LineEnd> lines, size_t& count) {
  count = 0;
  if (start >= end_of_text_) return Result::End;
  // What the buffer holds from `start`; if that is no whole line, the buffer loaded
  // from `start` on.
  bool loaded = false;
  if (!holds(start)) {
    if (!load(start, kScanBlock)) return Result::Error;
    loaded = true;
  }
  for (;;) {
    if (!holds(start)) return Result::End;
    if ((count = complete_lines(start, lines)) > 0) return Result::Line;
    if (start >= end_of_text_) return Result::End;  // a Ctrl-Z where a line would start
    if (loaded) break;
    if (!load(start, kScanBlock)) return Result::Error;
    loaded = true;
  }
  // A line longer than the whole buffer.
  LineText text;
  int64_t next = 0;
  Result result = build(start, kScanBlock, text, next);
  if (result == Result::Line) {
    lines[0] = {next, text.blank()};
    count = 1;
  }
  return result;
}

LineReader::Result LineReader::read(int64_t start, LineText& text) {
  int64_t next = 0;
  return build(start, kPageBlock, text, next);
}

LineReader::Result LineReader::build(int64_t start, size_t window, LineText& text, int64_t& next) {
  text.clear();
  int col = 0;
  int64_t position = start;
  while (position < end_of_text_) {
    if (!holds(position)) {
      if (!load(position, window)) return Result::Error;
      if (!holds(position)) break;  // end of the file
    }
    const char* first = buffer_.data();
    const char* p = first + (position - at_);
    const char* stop = first + (std::min(at_ + int64_t(length_), end_of_text_) - at_);
    for (; p < stop; ++p) {
      char c = *p;
      if (c == '\n') {
        next = at_ + (p - first) + 1;
        return Result::Line;
      }
      if (c == kCtrlZ) {
        end_of_text_ = at_ + (p - first);
        next = end_of_text_;
        return Result::Line;
      }
      if (c == '\r') {
        col = 0;
      } else if (col < kLineWidth) {
        text.data[col++] = c;
      }
    }
    position = at_ + (stop - first);
  }
  next = position;
  return Result::Line;
}

}  // namespace kel::reports::viewer

#include "reports/viewer_line_index.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include "reports/viewer_check.h"
#include "services/records/error_state.h"

namespace kel::reports::viewer {
namespace {

// Enough tries to step over any leftovers of earlier runs; beyond that the
// directory is not fit for a scratch file and CHKERR says so.
constexpr int kNameTries = 1000;
constexpr size_t kScanBatch = 1024;
// The positions a LONG of the index file tells apart.
constexpr int64_t kPositionStep = int64_t(1) << 32;

std::string index_file_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "$T%06d.TMP", number);
  return name;
}

}  // namespace

LineIndex::LineIndex(LineReader& reader, std::function<void()> reading)
    : reader_(reader), reading_(std::move(reading)), file_(sizeof(IndexRecord), &record_) {}

void LineIndex::create() {
  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> number(100000, 999999);
  for (int tries = 1;; ++tries) {
    file_.create(index_file_name(number(random)));
    if (records::errorcode() != records::kFileExists || tries == kNameTries) break;
  }
  check("VIEW_/177");
}

bool LineIndex::read_line(int64_t n, LineText& text) {
  reading_();
  if (n < 1) return false;
  if (n <= lines_indexed_) {
    file_.get_by_number(n);
    check("VIEW_/584");
    bool read = reader_.read(position_of(n, record_.position.get()) - 1, text) == LineReader::Result::Line;
    check("VIEW_/586");
    return read;
  }
  if (all_read_) return false;
  int64_t start = 0;
  if (!index_to(n, start)) return false;
  bool read = reader_.read(start, text) == LineReader::Result::Line;
  check("VIEW_/607");
  return read;
}

int64_t LineIndex::position_of(int64_t n, uint32_t low) const {
  const auto high = std::upper_bound(first_line_above_.begin(), first_line_above_.end(), n) - first_line_above_.begin();
  return (int64_t(high) << 32) | low;
}

bool LineIndex::index_to(int64_t n, int64_t& start) {
  LineEnd lines[kScanBatch];
  IndexRecord records[kScanBatch];
  int64_t position = next_position_ - 1;
  while (lines_indexed_ != n) {
    // No more lines than still wanted, so that reading a page scans no further.
    const size_t wanted = size_t(std::min<int64_t>(n - lines_indexed_, kScanBatch));
    size_t count = 0;
    const LineReader::Result result = reader_.scan(position, {lines, wanted}, count);
    if (result == LineReader::Result::Error) check("VIEW_/607");
    if (result != LineReader::Result::Line) {
      all_read_ = true;
      next_position_ = position + 1;
      return false;
    }
    // Without branches on the lines' blankness, which follows the report's bytes,
    // and with the state in locals, which stay in registers.
    size_t indexed = 0;
    int run = blank_run_;
    int64_t next_step = next_step_;
    int64_t last_start = start;
    for (size_t i = 0; i < count; ++i) {
      const int64_t line_start = position;
      position = lines[i].next;
      const int blank = lines[i].blank;
      const int skipped = blank & (run == 2);
      run = blank * (run + 1 - skipped);
      while (line_start >= next_step) [[unlikely]] {
        first_line_above_.push_back(lines_indexed_ + int64_t(indexed) + 1);
        next_step += kPositionStep;
      }
      records[indexed].position = uint32_t(line_start + 1);
      indexed += size_t(1 - skipped);
      last_start = skipped ? last_start : line_start;
    }
    blank_run_ = run;
    next_step_ = next_step;
    start = last_start;
    file_.add(records, indexed);
    check("VIEW_/620");
    lines_indexed_ += int64_t(indexed);
  }
  next_position_ = position + 1;
  return true;
}

}  // namespace kel::reports::viewer

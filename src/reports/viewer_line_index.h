// The viewer's line index: where each viewer line starts in the report file, built
// lazily as far as the user has looked, in a scratch record file "$T" + six random
// digits + ".TMP" in the current directory that lives as long as the index.
//
// Lines are numbered from 1 in file order, counting only indexed lines: of a run
// of blank lines only the first two are indexed (the footer fill of a printed page
// shows as two blank lines); the rest are skipped and never shown.
//
// Failed file operations end the program through CHKERR; the index file is
// deleted on the way out all the same, as the index object is unwound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reports/viewer_line_reader.h"
#include "services/fixed_string.h"
#include "services/records/scratch_record_file.h"

namespace kel::reports::viewer {

class LineIndex {
 public:
  // `reading` is called whenever a line is to be read from the disk.
  LineIndex(LineReader& reader, std::function<void()> reading);

  // Creates the index file, never over an existing file.
  void create();
  const std::string& file_name() const { return file_.path(); }

  // Read line n: its text, or false when line n does not exist.
  bool read_line(int64_t n, LineText& text);

  int64_t lines_indexed() const { return lines_indexed_; }
  bool all_read() const { return all_read_; }

 private:
  // Indexes lines from the next position until line n; false at the end of the
  // text (all read). The start of line n is left in `start`.
  bool index_to(int64_t n, int64_t& start);

  // Record n of the index file: the 1-based byte position of line n's start, of
  // which a LONG holds the low 32 bits. The high bits change only every 4 GiB of
  // report, so the line numbers where they do are kept in memory.
  struct IndexRecord {
    LittleEndian<uint32_t> position;
  };
  int64_t position_of(int64_t n, uint32_t low) const;

  LineReader& reader_;
  std::function<void()> reading_;
  IndexRecord record_;
  records::ScratchRecordFile file_;
  int64_t next_position_ = 1;  // 1-based: the first line not yet indexed
  int64_t lines_indexed_ = 0;
  bool all_read_ = false;
  int blank_run_ = 0;
  std::vector<int64_t> first_line_above_;  // [k]: first line at or after (k + 1) * 4 GiB
  int64_t next_step_ = (int64_t(1) << 32) - 1;  // 0-based start of the next 4 GiB step
};

}  // namespace kel::reports::viewer

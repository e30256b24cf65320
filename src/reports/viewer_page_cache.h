// The viewer's page cache: pages of 23 consecutive lines held in memory, a fixed
// number of them however large the report, refilled in turn. A miss going forward
// reads the page from the line asked for and the three pages after it, which
// serves forward paging with one burst of disk reads; a miss going backward reads
// the page that ends at the line and the page before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reports/viewer_line_index.h"
#include "reports/viewer_line_reader.h"
#include "services/records/memory_table.h"

namespace kel::reports::viewer {

constexpr int kPageLines = 23;
// The slot number is one byte, and 255 pages of about 5.9 KB bound the memory.
constexpr size_t kPageEntries = 255;

struct PageEntry {
  int64_t first = 0;  // number of the first line; 0 when the page holds none
  LineText lines[kPageLines];
  uint8_t count = 0;  // lines held, 0 to 23
};

class PageCache {
 public:
  explicit PageCache(LineIndex& index, size_t entries = kPageEntries);
  ~PageCache();  // frees the entries

  // Fetch line n: its text, or false when line n does not exist.
  bool fetch(int64_t n, LineText& text);

 private:
  // Fills the entry at the next slot with the lines from `start` and moves the
  // slot on; returns that entry's number.
  size_t fill(int64_t start);

  LineIndex& index_;
  records::MemoryTable<PageEntry> table_;
  size_t next_slot_ = 1;
  int64_t last_request_ = 0;
};

}  // namespace kel::reports::viewer

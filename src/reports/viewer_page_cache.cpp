/*
 * Looks up report lines by number among pages held in memory. A miss in fetch() calls fill(),
 * which reads a page through the line index into the next slot in rotation, so the page filled
 * longest ago is replaced. Neighbouring pages are then read too.
 */
#include "reports/viewer_page_cache.h"

#include <algorithm>

#include "reports/viewer_check.h"

namespace kel::reports::viewer {
namespace {

bool holds(const PageEntry& page, int64_t n) { return n >= page.first && n < page.first + page.count; }

}  // namespace

PageCache::PageCache(LineIndex& index, size_t entries) : index_(index) {
  table_.buffer = PageEntry{};
  for (size_t i = 0; i < entries; ++i) table_.add();
}

PageCache::~PageCache() { table_.free(); }

bool PageCache::fetch(int64_t n, LineText& text) {
  for (size_t slot = 1; slot <= table_.records(); ++slot) {
    const PageEntry& page = table_.at(slot);
    if (holds(page, n)) {
      text = page.lines[n - page.first].view();
      return true;
    }
  }
  if (n > index_.lines_indexed() && index_.all_read()) return false;

  const bool forward = n > last_request_;
  const int64_t start = forward ? n : n >= kPageLines ? n - (kPageLines - 1) : 1;
  // Set on a miss only: hits in between do not change the direction.
  last_request_ = n;
  const PageEntry& page = table_.at(fill(start));
  if (!holds(page, n)) return false;
  // Taken before reading ahead, which may refill this entry when there are few.
  text = page.lines[n - page.first].view();
  if (start == n) {
    for (int ahead = 1; ahead <= 3; ++ahead) fill(n + ahead * kPageLines);
  } else if (start > 1) {
    fill(std::max<int64_t>(1, start - kPageLines));
  }
  return true;
}

size_t PageCache::fill(int64_t start) {
  const size_t slot = next_slot_;
  // Slots count from 1: after slot 255 of 255 comes 255 % 255 + 1 = 1.
  next_slot_ = next_slot_ % table_.records() + 1;
  table_.get(slot);
  PageEntry& page = table_.buffer;
  page.first = start;
  page.count = 0;
  for (LineText& line : page.lines) line.clear();
  while (page.count < kPageLines && index_.read_line(start + page.count, page.lines[page.count])) ++page.count;
  if (page.count == 0) page.first = 0;
  table_.put();
  check("VIEW_/546");
  return slot;
}

}  // namespace kel::reports::viewer

#include "reports/viewer_line_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reports/viewer_line_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel::reports::viewer {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kBlock = 64;

// Bit i of each mask stands for byte i of a block of 64.
struct Masks {
  uint64_t lf, cr, space, ctrl_z;
};

Masks masks_of(const char* block) {
  Masks m{0, 0, 0, 0};
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i space = _mm_set1_epi8(' '), ctrl_z = _mm_set1_epi8(kCtrlZ);
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const int shift = 16 * part;
    m.lf |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << shift;
    m.cr |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << shift;
    m.space |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space)))) << shift;
    m.ctrl_z |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ctrl_z)))) << shift;
  }
#else
  for (size_t i = 0; i < kBlock; ++i) {
    const char c = block[i];
    m.lf |= uint64_t(c == '\n') << i;
    m.cr |= uint64_t(c == '\r') << i;
    m.space |= uint64_t(c == ' ') << i;
    m.ctrl_z |= uint64_t(c == kCtrlZ) << i;
  }
#endif
  return m;
}

uint64_t lowest(uint64_t bits) { return bits & (~bits + 1); }
// Bits above the lowest set bit of `bits` (REQUIRES: bits != 0).
uint64_t above_lowest(uint64_t bits) { return ~((lowest(bits) << 1) - 1); }

}  // namespace

ScanResult scan_lines(const char* bytes, size_t size, bool at_end, LineEnd* lines, size_t max) {
  ScanResult result{0, false, 0};
  if (max == 0) return result;
  // The line being scanned. A non-blank byte makes the line non-blank unless a
  // later segment (the bytes after a CR) may overprint it; that, and lines wider
  // than 255 columns, go to the column-by-column test.
  size_t start = 0;
  bool non_blank = false;
  bool overprint = false;
  auto finish = [&](size_t end, size_t next) {
    const size_t length = end - start;
    bool blank = !non_blank;
    if (non_blank && (overprint || length > size_t(kLineWidth))) blank = blank_line({bytes + start, length});
    lines[result.lines++] = {next, blank};
    start = next;
    non_blank = overprint = false;
  };

  uint64_t cr_before = 0;  // the byte before the block is a CR
  for (size_t base = 0; base < size; base += kBlock) {
    const size_t count = std::min(kBlock, size - base);
    const char* block = bytes + base;
    char padded[kBlock];
    if (count < kBlock) {
      std::memset(padded, ' ', kBlock);
      std::memcpy(padded, block, count);
      block = padded;
    }
    const Masks m = masks_of(block);
    const uint64_t valid = count == kBlock ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    const uint64_t stops = (m.lf | m.ctrl_z) & valid;
    const uint64_t other = ~(m.space | m.cr | stops) & valid;
    const uint64_t segment_starts = ((m.cr << 1) | cr_before) & ~m.cr & ~stops & valid;
    cr_before = m.cr >> 63;

    uint64_t rest = start > base ? ~uint64_t(0) << (start - base) : ~uint64_t(0);
    for (;;) {
      const uint64_t stop = stops & rest;
      const uint64_t line = (stop ? lowest(stop) - 1 : valid) & rest;
      if (!non_blank) {
        if (const uint64_t o = other & line) {
          non_blank = true;
          overprint = (segment_starts & line & above_lowest(o)) != 0;
        }
      } else {
        overprint = overprint || (segment_starts & line) != 0;
      }
      if (!stop) break;
      const int at = __builtin_ctzll(stop);
      const size_t end = base + size_t(at);
      if ((m.ctrl_z >> at) & 1) {
        if (end > start) finish(end, end);
        result.ctrl_z = true;
        result.text_end = end;
        return result;
      }
      finish(end, end + 1);
      if (result.lines == max || at == 63) break;
      rest = ~uint64_t(0) << (at + 1);
    }
    if (result.lines == max) return result;
  }
  if (at_end && start < size) finish(size, size);
  return result;
}

}  // namespace kel::reports::viewer

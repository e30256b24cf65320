#include "reports/viewer_line_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reports/viewer_line_reader.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kel::reports::viewer {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kBlock = 64;

// Bit i of each mask stands for byte i of a block of 64.
struct Masks {
  uint64_t stop, cr, space;  // stop: an LF or a Ctrl-Z
};

// The masks of `blocks` whole blocks: one pass over the bytes, in the widest
// vectors the processor has.
using MaskPass = void (*)(const char* bytes, size_t blocks, Masks* masks);

void mask_pass_portable(const char* bytes, size_t blocks, Masks* masks) {
  for (size_t b = 0; b < blocks; ++b) {
    Masks m{0, 0, 0};
    for (size_t i = 0; i < kBlock; ++i) {
      const char c = bytes[b * kBlock + i];
      m.stop |= uint64_t(c == '\n' || c == kCtrlZ) << i;
      m.cr |= uint64_t(c == '\r') << i;
      m.space |= uint64_t(c == ' ') << i;
    }
    masks[b] = m;
  }
}

#if defined(__x86_64__)
void mask_pass_sse2(const char* bytes, size_t blocks, Masks* masks) {
  const __m128i lf = _mm_set1_epi8('\n'), ctrl_z = _mm_set1_epi8(kCtrlZ);
  const __m128i cr = _mm_set1_epi8('\r'), space = _mm_set1_epi8(' ');
  for (size_t b = 0; b < blocks; ++b) {
    Masks m{0, 0, 0};
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + b * kBlock + 16 * part));
      const int shift = 16 * part;
      const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, ctrl_z));
      m.stop |= uint64_t(uint32_t(_mm_movemask_epi8(stop))) << shift;
      m.cr |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << shift;
      m.space |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space)))) << shift;
    }
    masks[b] = m;
  }
}

[[gnu::target("avx2")]] void mask_pass_avx2(const char* bytes, size_t blocks, Masks* masks) {
  const __m256i lf = _mm256_set1_epi8('\n'), ctrl_z = _mm256_set1_epi8(kCtrlZ);
  const __m256i cr = _mm256_set1_epi8('\r'), space = _mm256_set1_epi8(' ');
  for (size_t b = 0; b < blocks; ++b) {
    Masks m{0, 0, 0};
    for (int part = 0; part < 2; ++part) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + b * kBlock + 32 * part));
      const int shift = 32 * part;
      const __m256i stop = _mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, ctrl_z));
      m.stop |= uint64_t(uint32_t(_mm256_movemask_epi8(stop))) << shift;
      m.cr |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr)))) << shift;
      m.space |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, space)))) << shift;
    }
    masks[b] = m;
  }
}
#endif

MaskPass best_mask_pass() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") ? mask_pass_avx2 : mask_pass_sse2;
#else
  return mask_pass_portable;
#endif
}

const MaskPass mask_pass = best_mask_pass();

// Blocks whose masks are made in one pass: their masks stay in the first-level cache.
constexpr size_t kPassBlocks = 64;

uint64_t lowest(uint64_t bits) { return bits & (~bits + 1); }
// Bits above the lowest set bit of `bits` (REQUIRES: bits != 0).
uint64_t above_lowest(uint64_t bits) { return ~((lowest(bits) << 1) - 1); }

}  // namespace

ScanResult scan_lines(const char* bytes, size_t size, bool at_end, int64_t origin, LineEnd* lines, size_t max) {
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
    lines[result.lines++] = {origin + int64_t(next), blank};
    start = next;
    non_blank = overprint = false;
  };

  uint64_t cr_before = 0;  // the byte before the block is a CR
  Masks masks[kPassBlocks];
  for (size_t base = 0; base < size; base += kBlock) {
    const size_t index = (base / kBlock) % kPassBlocks;
    const size_t count = std::min(kBlock, size - base);
    if (count < kBlock) {
      char padded[kBlock];
      std::memset(padded, ' ', kBlock);
      std::memcpy(padded, bytes + base, count);
      mask_pass(padded, 1, &masks[index]);
    } else if (index == 0) {
      mask_pass(bytes + base, std::min(kPassBlocks, (size - base) / kBlock), masks);
    }
    const Masks& m = masks[index];
    const uint64_t valid = count == kBlock ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    const uint64_t stops = m.stop & valid;
    const uint64_t other = ~(m.space | m.cr | stops) & valid;
    const uint64_t segment_starts = ((m.cr << 1) | cr_before) & ~m.cr & ~stops & valid;
    cr_before = m.cr >> 63;

    uint64_t rest = start > base ? ~uint64_t(0) << (start - base) : ~uint64_t(0);
    for (;;) {
      const uint64_t stop = stops & rest;
      const uint64_t line = (stop ? lowest(stop) - 1 : valid) & rest;
      // Without branches: they would follow the bytes of the report.
      const uint64_t o = other & line;
      const uint64_t after_first_non_blank = non_blank ? ~uint64_t(0) : above_lowest(o);
      overprint |= (segment_starts & line & after_first_non_blank) != 0;
      non_blank |= o != 0;
      if (!stop) break;
      const int at = __builtin_ctzll(stop);
      const size_t end = base + size_t(at);
      if (bytes[end] == kCtrlZ) {
        if (end > start) finish(end, end);
        result.ctrl_z = true;
        result.text_end = origin + int64_t(end);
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

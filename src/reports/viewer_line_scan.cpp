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
#else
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
#endif

MaskPass best_mask_pass() {
#if defined(__x86_64__)
  __builtin_cpu_init();  // this runs among the static initialisers
  return __builtin_cpu_supports("avx2") ? mask_pass_avx2 : mask_pass_sse2;
#else
  return mask_pass_portable;
#endif
}

const MaskPass mask_pass = best_mask_pass();

// Blocks whose masks are made in one pass: their masks stay in the first-level cache.
constexpr size_t kPassBlocks = 64;

// a + b + carry_in, and the carry out of bit 63.
uint64_t add_with_carry(uint64_t a, uint64_t b, uint64_t carry_in, uint64_t& carry_out) {
  uint64_t sum = 0;
  const bool first = __builtin_add_overflow(a, b, &sum);
  const bool second = __builtin_add_overflow(sum, carry_in, &sum);
  carry_out = first || second;
  return sum;
}

}  // namespace

// The lines of a block are decided all at once, with additions whose carries run
// from a byte to the end of its line: adding bits that lie inside the runs of
// non-stop bits sets the stop bit that ends each run holding one of them, and
// carries out of the block when the line goes on (the carry then enters the next
// block). So the stops of the lines holding a non-blank byte come from one
// addition; those holding a CR segment after their first non-blank byte (which may
// overprint it) from another, and only those, with lines wider than 255 columns,
// are tested column by column.
ScanResult scan_lines(const char* bytes, size_t size, bool at_end, int64_t origin, LineEnd* lines, size_t max) {
  ScanResult result{0, false, 0};
  if (max == 0) return result;
  size_t start = 0;  // of the line being scanned
  auto finish = [&](size_t end, size_t next, bool non_blank, bool overprint) {
    const size_t length = end - start;
    bool blank = !non_blank;
    if (non_blank && (overprint || length > size_t(kLineWidth))) blank = blank_line({bytes + start, length});
    lines[result.lines++] = {origin + int64_t(next), blank};
    start = next;
  };

  uint64_t cr_before = 0;         // the byte before the block is a CR
  uint64_t non_blank_before = 0;  // the line going on into the block holds a non-blank
  uint64_t overprint_before = 0;  // ... and a segment after it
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
    const uint64_t runs = ~stops;
    const uint64_t non_blanks = ~(m.space | m.cr | stops) & valid;
    const uint64_t segment_starts = ((m.cr << 1) | cr_before) & ~m.cr & runs & valid;
    cr_before = m.cr >> 63;

    uint64_t carry = 0;
    const uint64_t sum = add_with_carry(runs, non_blanks, non_blank_before, carry);
    const uint64_t non_blank_stops = sum & stops;
    // From each line's first non-blank byte to its end.
    const uint64_t after_non_blank = (~sum & runs) | non_blanks;
    // Segments that start after a non-blank byte of their line.
    const uint64_t overprints = segment_starts & ((after_non_blank << 1) | non_blank_before);
    uint64_t overprint_stops = 0, overprint_carry = 0;
    if (overprints | overprint_before)
      overprint_stops = add_with_carry(runs, overprints, overprint_before, overprint_carry) & stops;
    non_blank_before = carry;
    overprint_before = overprint_carry;

    for (uint64_t stop = stops; stop != 0; stop &= stop - 1) {
      const int at = __builtin_ctzll(stop);
      const size_t end = base + size_t(at);
      const bool non_blank = (non_blank_stops >> at) & 1;
      const bool overprint = (overprint_stops >> at) & 1;
      if (bytes[end] == kCtrlZ) {
        if (end > start) finish(end, end, non_blank, overprint);
        result.ctrl_z = true;
        result.text_end = origin + int64_t(end);
        return result;
      }
      finish(end, end + 1, non_blank, overprint);
      if (result.lines == max) return result;
    }
  }
  if (at_end && start < size && result.lines < max) finish(size, size, non_blank_before != 0, overprint_before != 0);
  return result;
}

}  // namespace kel::reports::viewer

#include "reports/answer_memo.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace kel::reports {
namespace {

// Slots are probed from the key's home slot onwards: answers are never removed, so
// an answer is found within this many slots of its home or not at all. In a table
// at most half full hardly any key needs more; with 8 probes and two-thirds full a
// few in a hundred found no slot and were read again by every lookup (a round
// trip each on a server).
constexpr size_t kProbes = 32;

// The slots from a key's home that a prefetch brings into the cache.
constexpr size_t kSlotsAhead = 3;

constexpr uint16_t kNotOnFile = 0x8000;
constexpr uint16_t kTagBits = 0x7FFF;

}  // namespace

AnswerMemo::AnswerMemo(size_t key_length, size_t record_length, size_t wanted, size_t budget)
    : key_length_(key_length), record_length_(record_length), stride_(key_length + record_length) {
  // A table at most half full keeps the probes short (they compare the dense tags,
  // not the slots) and finds every key a slot: three quarters full, a few keys in a
  // thousand found none, each then took another's place, which missed in turn, and
  // a report over 10^5 installations looked up 450 packages on the file again
  // after reading them all ahead (a round trip each on a server).
  const size_t fit = std::max<size_t>(budget / (stride_ + sizeof(uint16_t)), 1);
  slots_ = std::min(fit, std::max<size_t>(2 * wanted, kProbes));
  tags_.assign(slots_, 0);
  // Untouched until answers are written: the system provides the pages then.
  const size_t bytes = slots_ * stride_;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, bytes, MADV_HUGEPAGE);  // only advice: without huge pages it changes nothing
  arena_ = std::unique_ptr<char, Unmap>(static_cast<char*>(p), Unmap{bytes});
}

void AnswerMemo::Unmap::operator()(char* p) const { munmap(p, bytes); }

AnswerMemo::Place AnswerMemo::place(std::string_view key_value) const {
  const size_t hash = std::hash<std::string_view>{}(key_value);
  // The hash scaled to the number of slots, which need not be a power of two; the
  // tag from its other end.
  return {size_t(__extension__(unsigned __int128)hash * slots_ >> 64), uint16_t((hash & kTagBits) | 1)};
}

const char* AnswerMemo::find(std::string_view key_value, bool& found) const {
  if (key_value.size() != key_length_) return nullptr;
  const Place p = place(key_value);
  for (size_t i = p.home, n = 0; n < kProbes; i = next(i), ++n) {
    const uint16_t tag = tags_[i];
    if (tag == 0) return nullptr;
    if ((tag & kTagBits) == p.tag && std::memcmp(slot(i), key_value.data(), key_length_) == 0) {
      found = (tag & kNotOnFile) == 0;
      return slot(i) + key_length_;
    }
  }
  return nullptr;
}

void AnswerMemo::prefetch(std::string_view key_value) const {
  if (key_value.size() != key_length_) return;
  const Place p = place(key_value);
  __builtin_prefetch(&tags_[p.home]);
  // Half full, a table holds a third of its keys beyond their home slot, most of
  // them in the next two: every line of those three slots, or a third of the
  // lookups miss the cache on the slot they find.
  const uintptr_t from = reinterpret_cast<uintptr_t>(slot(p.home)) & ~uintptr_t(63);
  const uintptr_t to = reinterpret_cast<uintptr_t>(slot(p.home)) + std::min(kSlotsAhead, slots_ - p.home) * stride_;
  for (uintptr_t line = from; line < to; line += 64) __builtin_prefetch(reinterpret_cast<const char*>(line));
}

void AnswerMemo::remember(std::string_view key_value, bool found, const char* image) {
  if (key_value.size() != key_length_) return;
  const Place p = place(key_value);
  size_t at = p.home;
  for (size_t i = p.home, n = 0; n < kProbes; i = next(i), ++n) {
    if (tags_[i] == 0 || ((tags_[i] & kTagBits) == p.tag && std::memcmp(slot(i), key_value.data(), key_length_) == 0)) {
      at = i;
      break;
    }
  }
  // With no free slot near its home, the answer takes the home slot's place.
  tags_[at] = uint16_t(p.tag | (found ? 0 : kNotOnFile));
  std::memcpy(slot(at), key_value.data(), key_length_);
  std::memcpy(slot(at) + key_length_, image, record_length_);
}

}  // namespace kel::reports

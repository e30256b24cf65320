#include "reports/answer_memo.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace kel::reports {
namespace {

// Slots are probed from the key's home slot onwards: answers are never removed, so
// an answer is found within this many slots of its home or not at all. In a table
// at most half full hardly any key needs more; with 8 probes and two-thirds full a
// few in a hundred found no slot and were read again by every lookup (a round
// trip each on a server).
constexpr size_t kProbes = 32;

}  // namespace

AnswerMemo::AnswerMemo(size_t key_length, size_t record_length, size_t wanted, size_t budget)
    : key_length_(key_length), record_length_(record_length), stride_(key_length + record_length) {
  // A table at most about half full keeps the probes short.
  const size_t fit = std::max<size_t>(budget / (stride_ + 1), 1);
  slots_ = std::min(fit, std::max<size_t>(2 * wanted, kProbes));
  state_.assign(slots_, 0);
  // Left uninitialised: the system provides the pages as answers are written.
  arena_.reset(new char[slots_ * stride_]);
}

size_t AnswerMemo::home(std::string_view key_value) const {
  // The hash scaled to the number of slots, which need not be a power of two.
  return size_t(__extension__(unsigned __int128)std::hash<std::string_view>{}(key_value) * slots_ >> 64);
}

const char* AnswerMemo::find(std::string_view key_value, bool& found) const {
  if (key_value.size() != key_length_) return nullptr;
  for (size_t i = home(key_value), n = 0; n < kProbes; i = next(i), ++n) {
    if (state_[i] == 0) return nullptr;
    if (std::memcmp(slot(i), key_value.data(), key_length_) == 0) {
      found = state_[i] == 1;
      return slot(i) + key_length_;
    }
  }
  return nullptr;
}

void AnswerMemo::remember(std::string_view key_value, bool found, const char* image) {
  if (key_value.size() != key_length_) return;
  size_t at = home(key_value);
  for (size_t i = at, n = 0; n < kProbes; i = next(i), ++n) {
    if (state_[i] == 0 || std::memcmp(slot(i), key_value.data(), key_length_) == 0) {
      at = i;
      break;
    }
  }
  // With no free slot near its home, the answer takes the home slot's place.
  state_[at] = found ? 1 : 2;
  std::memcpy(slot(at), key_value.data(), key_length_);
  std::memcpy(slot(at) + key_length_, image, record_length_);
}

}  // namespace kel::reports

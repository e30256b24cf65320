// Blocks of a report: fixed byte images with slots that are filled just before the
// block is written.
//
// A block is designed line by line. The image follows one line-end rule: after every
// line but the last come one LF per line advanced (an empty line adds one LF to the
// line before it) and then a CR; after the last line come a CR, its LFs and a CR. A
// zero-line block is a single CR. Page footers are given byte by byte instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/calendar.h"
#include "services/fixed_string.h"
#include "services/screen/fields.h"

namespace kel::reports {

// What the engine knows of the run when it writes a block, for the slots it
// computes.
struct RunState {
  Clock clock{};  // the date and time of the fetch before the page
  int page = 0;   // the page being written
};

// Writes exactly `width` bytes at `out`.
using SlotFill = std::function<void(char* out, size_t width, const RunState& run)>;

// A position and width inside a block, filled when the block is written.
struct Slot {
  int line;  // line of the block, from 1
  int col;   // column, from 1
  int width;
  SlotFill fill;
};

// `text` cut or blank-padded to `width` at `out`.
void put_text(char* out, size_t width, std::string_view text);

// Slot kinds. Fields and variables are referred to, not copied: a slot shows what
// they hold when its block is written.
// A copied field or local text: cut or blank-padded to the width.
Slot copied(int line, int col, int width, const char* data, size_t size);
template <size_t N>
Slot copied(int line, int col, const Str<N>& field, int width = int(N)) {
  return copied(line, col, width, field.data, N);
}
// A whole number through a number picture; a value too wide for the picture
// shows as asterisks across its width, never as a cut number.
std::string picture_text(int64_t value, const screen::Picture& picture);
// A whole number through a number picture (its width is the slot's).
Slot formatted(int line, int col, const Short& value, screen::Picture picture);
Slot formatted(int line, int col, const Long& value, screen::Picture picture);
// A day number as mm/dd/yy, blank when 0.
Slot formatted_date(int line, int col, const Long& day);
// A value the engine computes when the block is written: a text derived from the
// record buffers (a licence text), a report's total, the run's date, time or page.
Slot computed(int line, int col, int width, std::function<std::string(const RunState&)> value);

// One designed line: each text at its column, blanks between, up to the last text.
std::string at(std::initializer_list<std::pair<int, std::string_view>> texts);
// `n` copies of `c` from column `col` (rules of hyphens and equal signs).
std::string rule(int col, int n, char c = '-');

class Block {
 public:
  // The zero-line block: a single CR (end lines, zero-line details).
  Block();
  // Designed lines; an empty text with no slot on it is an empty line. Lines with
  // slots are widened to the end of their last slot.
  explicit Block(std::vector<std::string> lines, std::vector<Slot> slots = {});
  // A block given byte by byte, with the number of line feeds it counts as.
  static Block bytes(std::string image, int lines);

  int lines() const { return lines_; }
  // Appends the image with its slots filled to `out`; a control byte, 0x7F or 0xFF
  // that a slot's value holds is written as a blank.
  void render(std::string& out, const RunState& run = {}) const;

 private:
  struct Placed {
    size_t offset, width;
    SlotFill fill;
  };
  std::string image_;
  int lines_ = 0;
  std::vector<Placed> slots_;
};

}  // namespace kel::reports

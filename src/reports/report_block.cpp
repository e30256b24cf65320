#include "reports/report_block.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "services/calendar.h"

namespace kel::reports {

namespace {

bool unprintable(char c) {
  const auto b = uint8_t(c);
  return b < 0x20 || b == 0x7F || b == 0xFF;
}

// Whether any of the eight bytes of `x` is unprintable; exact, as each test holds
// for a byte only when it is the one tested for.
bool any_unprintable(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  auto has_zero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const uint64_t below_blank = (x - kOnes * 0x20) & ~x & kHighs;
  return (below_blank | has_zero(x ^ (kOnes * 0x7F)) | has_zero(~x)) != 0;
}

// Every unprintable byte of the `n` at `p` made a blank, eight bytes tested at a
// time: every slot of every line is looked at, and hardly any holds one.
void blank_unprintable(char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    if (!any_unprintable(x)) continue;
    for (size_t j = i; j < i + 8; ++j)
      if (unprintable(p[j])) p[j] = ' ';
  }
  for (; i < n; ++i)
    if (unprintable(p[i])) p[i] = ' ';
}

}  // namespace

void put_text(char* out, size_t width, std::string_view text) {
  size_t n = std::min(width, text.size());
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', width - n);
}

Slot copied(int line, int col, int width, const char* data, size_t size) {
  return {line, col, width, [data, size](char* out, size_t w, const RunState&) { put_text(out, w, {data, size}); }};
}

std::string picture_text(int64_t value, const screen::Picture& picture) {
  std::string text = screen::format_number(value, picture);
  if (int(text.size()) > picture.width) text.assign(size_t(picture.width), '*');
  return text;
}

Slot formatted(int line, int col, const Short& value, screen::Picture picture) {
  return {line, col, picture.width,
          [&value, picture](char* out, size_t w, const RunState&) { put_text(out, w, picture_text(value.get(), picture)); }};
}

Slot formatted(int line, int col, const Long& value, screen::Picture picture) {
  return {line, col, picture.width,
          [&value, picture](char* out, size_t w, const RunState&) { put_text(out, w, picture_text(value.get(), picture)); }};
}

Slot formatted_date(int line, int col, const Long& day) {
  return {line, col, 8, [&day](char* out, size_t w, const RunState&) { put_text(out, w, format_mmddyy(day.get())); }};
}

Slot computed(int line, int col, int width, std::function<std::string(const RunState&)> value) {
  return {line, col, width,
          [value = std::move(value)](char* out, size_t w, const RunState& run) { put_text(out, w, value(run)); }};
}

std::string at(std::initializer_list<std::pair<int, std::string_view>> texts) {
  std::string line;
  for (auto [col, text] : texts) {
    size_t start = size_t(col - 1);
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    line.replace(start, text.size(), text);
  }
  return line;
}

std::string rule(int col, int n, char c) {
  return std::string(size_t(col - 1), ' ') + std::string(size_t(n), c);
}

Block::Block() : image_("\r") {}

Block::Block(std::vector<std::string> lines, std::vector<Slot> slots) : lines_(int(lines.size())) {
  for (const Slot& s : slots) {
    assert(s.line >= 1 && s.line <= lines_);
    std::string& text = lines[size_t(s.line - 1)];
    size_t end = size_t(s.col - 1 + s.width);
    if (text.size() < end) text.resize(end, ' ');
  }
  if (lines.empty()) {
    image_ = "\r";
    return;
  }
  // A printed line carries the empty lines after it as extra LFs; the first line
  // starts a run even when it is empty, having no line before it.
  std::vector<size_t> offsets(lines.size(), std::string::npos);
  size_t i = 0;
  while (i < lines.size()) {
    size_t next = i + 1;
    while (next < lines.size() && lines[next].empty()) ++next;
    std::string lfs(next - i, '\n');
    offsets[i] = image_.size();
    image_ += lines[i];
    if (next < lines.size()) {
      image_ += lfs + "\r";
    } else {
      image_ += "\r" + lfs + "\r";
    }
    i = next;
  }
  for (Slot& s : slots) {
    size_t offset = offsets[size_t(s.line - 1)] + size_t(s.col - 1);
    slots_.push_back({offset, size_t(s.width), std::move(s.fill)});
  }
}

Block Block::bytes(std::string image, int lines) {
  Block b;
  b.image_ = std::move(image);
  b.lines_ = lines;
  return b;
}

void Block::render(std::string& out, const RunState& run) const {
  size_t base = out.size();
  out += image_;
  for (const Placed& p : slots_) {
    char* slot = out.data() + base + p.offset;
    p.fill(slot, p.width, run);
    // A value on file may hold bytes no form lets in (written by another tool): a
    // control byte would steer the terminal or printer, so it prints as a blank.
    // The block's own CR, LF and FF lie outside its slots.
    blank_unprintable(slot, p.width);
  }
}

}  // namespace kel::reports

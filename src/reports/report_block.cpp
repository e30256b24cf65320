#include "reports/report_block.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "services/calendar.h"

namespace kel::reports {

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
    std::replace_if(slot, slot + p.width, [](char c) {
      const auto b = uint8_t(c);
      return b < 0x20 || b == 0x7F || b == 0xFF;
    }, ' ');
  }
}

}  // namespace kel::reports

/*
 * Turns the grid into terminal output, sending only cells that differ from what was last painted.
 * The constructor builds the byte string of each of the 256 attributes once, for the colour mode
 * given; paint then walks the rows, adds a move, an attribute and glyphs where needed, and records
 * what it sent in shown_. forget() drops that record, so the next paint treats every cell as
 * changed.
 */
#include "services/screen/screen_painter.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "services/cp437.h"

namespace kel::screen {
namespace {

// The 16 PC colours as the PC showed them.
constexpr uint32_t kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The palette number of each of the 8 PC colours: the PC counts blue as 1, the
// terminal red. A bright colour is 8 more in both.
constexpr int kPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// For example, rgb(38, 0xAA5500) gives ";38;2;170;85;0".
std::string rgb(int sgr, uint32_t value) {
  return ";" + std::to_string(sgr) + ";2;" + std::to_string(value >> 16) + ";" +
         std::to_string((value >> 8) & 0xff) + ";" + std::to_string(value & 0xff);
}

// The UTF-8 form of each cell character.
const std::array<std::string, 256>& glyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) cp437::append_utf8(cp437_to_unicode(uint8_t(b)), t[b]);
    return t;
  }();
  return table;
}

}  // namespace

ColourMode colour_mode(const char* colorterm, int terminfo_colours) {
  const std::string_view said = colorterm != nullptr ? colorterm : "";
  if (said == "truecolor" || said == "24bit") return ColourMode::Direct;
  if (terminfo_colours >= 16) return ColourMode::Sixteen;
  if (terminfo_colours >= 8) return ColourMode::Eight;
  return ColourMode::Mono;
}

std::string attribute_bytes(Attr attr, ColourMode mode, const Terminfo& terminfo) {
  const int fg = attr & 0x0f;
  // Attribute 0x4F gives foreground 15 and background 4; the mask leaves out bit 7, which means
  // blink.
  const int bg = (attr >> 4) & 0x07;
  const bool blinking = (attr & 0x80) != 0;
  if (mode == ColourMode::Direct)
    return "\033[0" + rgb(38, kRgb[fg]) + rgb(48, kRgb[bg]) + (blinking ? ";5" : "") + "m";
  // Starts from a reset, since bold, reverse or blink from the previous attribute would otherwise
  // carry over.
  std::string out = terminfo.sgr0;
  switch (mode) {
    case ColourMode::Sixteen:
      // Foreground 12 becomes kPalette[4] + 8 = 9, the terminal's bright red.
      out += terminfo.foreground(kPalette[fg & 7] + (fg & 8)) + terminfo.background(kPalette[bg]);
      break;
    case ColourMode::Eight:
      // With only 8 colours, bold stands in for the bright half of the foregrounds.
      if (fg & 8) out += terminfo.bold;
      out += terminfo.foreground(kPalette[fg & 7]) + terminfo.background(kPalette[bg]);
      break;
    default:
      if (bg != 0) out += terminfo.rev;
      if (fg & 8) out += terminfo.bold;
      break;
  }
  if (blinking) out += terminfo.blink;
  return out;
}

ScreenPainter::ScreenPainter(Terminfo terminfo, ColourMode mode) : terminfo_(std::move(terminfo)) {
  for (int a = 0; a < 256; ++a) attribute_bytes_[size_t(a)] = attribute_bytes(Attr(a), mode, terminfo_);
}

void ScreenPainter::forget() {
  shown_valid_ = false;
  attr_ = -1;
  // -1 equals neither visible nor hidden, so the next put_cursor sends the cursor state again.
  cursor_visible_ = -1;
}

std::string ScreenPainter::paint(const Grid& grid, int rows, int cols) {
  const auto& glyph = glyphs();
  const auto changed = [&](int r, int c) { return !shown_valid_ || !(shown_.at(r, c) == grid.at(r, c)); };
  // A terminal that scrolls when its bottom right cell is written keeps that cell as
  // it is when the grid fills it exactly.
  const bool keep_last_cell = terminfo_.last_cell_scrolls && rows == kRows && cols == kCols;
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    const int last = keep_last_cell && r == kRows ? kCols - 1 : kCols;
    for (int c = 1; c <= last;) {
      if (!changed(r, c)) {
        ++c;
        continue;
      }
      // One move serves a whole run of changed cells: each glyph written advances the terminal's
      // cursor to the next column.
      out += terminfo_.at(r, c);
      for (; c <= last && changed(r, c); ++c) {
        const Cell& cell = grid.at(r, c);
        if (cell.attr != attr_) {
          out += attribute_bytes_[cell.attr];
          attr_ = cell.attr;
        }
        out += glyph[cell.ch];
        shown_.at(r, c) = cell;
      }
    }
  }
  shown_valid_ = true;
  put_cursor(grid.cursor, out);
  return out;
}

void ScreenPainter::put_cursor(const Cursor& cursor, std::string& out) {
  // Sent even when visibility has not changed, because painting cells moves the terminal's cursor.
  if (cursor.visible) out += terminfo_.at(cursor.row, cursor.col);
  if (cursor_visible_ == int(cursor.visible)) return;
  out += cursor.visible ? terminfo_.cnorm : terminfo_.civis;
  cursor_visible_ = cursor.visible;
}

}  // namespace kel::screen

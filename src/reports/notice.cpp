#include "reports/notice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "services/fixed_string.h"
#include "services/screen/keyboard.h"
#include "services/screen/window.h"

namespace kel::reports {
namespace {

constexpr int kWidth = 46;  // of a line of the message
constexpr int kTop = 10, kLeft = 16, kCols = 50;
constexpr int kFewestLines = 3;
// The box grows upwards from its place to row 1 and leaves the status line free.
constexpr int kMostLines = 24 - 4;

// Breaks at the last blank that keeps a line within the width (or hard, when a
// word is longer than a line).
std::vector<std::string> wrap(std::string_view text) {
  std::vector<std::string> lines;
  text = trim(text);
  while (!text.empty()) {
    size_t cut = text.size();
    if (cut > size_t(kWidth)) {
      size_t blank = text.rfind(' ', size_t(kWidth));
      cut = (blank == std::string_view::npos || blank == 0) ? size_t(kWidth) : blank;
    }
    lines.emplace_back(rtrim(text.substr(0, cut)));
    text = trim(text.substr(cut));
  }
  return lines;
}

// Only a message longer than the whole screen can hold is cut, and shows it.
void fit_screen(std::vector<std::string>& lines) {
  if (int(lines.size()) <= kMostLines) return;
  lines.resize(kMostLines);
  lines.back() = lines.back().substr(0, kWidth - 3) + "...";
}

}  // namespace

void acknowledge(std::string_view message) {
  std::vector<std::string> lines = wrap(message);
  fit_screen(lines);
  const int shown = std::max(int(lines.size()), kFewestLines);
  const int rows = shown + 4;  // frame, lines, a blank row, the prompt, frame
  const int top = std::min(kTop, 25 - rows);
  screen::Window box(top, kLeft, rows, kCols, 0x4F, true);
  box.box(1, 1, rows, kCols, 0x4F, screen::BoxStyle::Double);
  int row = 2;
  for (const std::string& line : lines) box.show(row++, 3, center(line, kWidth));
  box.show(rows - 1, 3, center("Press any key to continue", kWidth), 0x4E);
  screen::beep();
  screen::ask();
}

}  // namespace kel::reports

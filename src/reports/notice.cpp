#include "reports/notice.h"

#include <string>
#include <vector>

#include "services/fixed_string.h"
#include "services/screen/keyboard.h"
#include "services/screen/window.h"

namespace kel::reports {
namespace {

constexpr int kWidth = 46;
constexpr int kMaxLines = 3;

// Breaks at the last blank that keeps a line within the width (or hard, when a
// word is longer than a line).
std::vector<std::string> wrap(std::string_view text) {
  std::vector<std::string> lines;
  text = trim(text);
  while (!text.empty() && int(lines.size()) < kMaxLines) {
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

}  // namespace

void acknowledge(std::string_view message) {
  screen::Window box(10, 16, 7, 50, 0x4F, true);
  box.box(1, 1, 7, 50, 0x4F, screen::BoxStyle::Double);
  int row = 2;
  for (const std::string& line : wrap(message)) box.show(row++, 3, center(line, kWidth));
  box.show(6, 3, center("Press any key to continue", kWidth), 0x4E);
  screen::beep();
  screen::ask();
}

}  // namespace kel::reports

/*
 * Works out where a menu bar starts and where a key moves it. The starting match compares against
 * stored_text, so it follows the same trimming and width as the stored value.
 */
#include "services/screen/menu_field.h"

#include <algorithm>

#include "services/fixed_string.h"
#include "services/screen/keys.h"

namespace kel::screen {

char selection_letter(std::string_view text) {
  for (char ch : text)
    if (ch >= 'A' && ch <= 'Z') return ch;
  return 0;
}

std::string stored_text(std::string_view entry_text, int width) {
  const std::string_view t = trim(entry_text);
  return std::string(t.substr(0, size_t(std::max(width, 0))));
}

int start_entry(const std::vector<MenuEntry>& entries, std::string_view variable, int width, int chosen) {
  const std::string_view wanted = rtrim(variable);
  if (chosen >= 0 && chosen < int(entries.size()) && stored_text(entries[size_t(chosen)].text, width) == wanted)
    return chosen;
  for (size_t i = 0; i < entries.size(); ++i)
    if (stored_text(entries[i].text, width) == wanted) return int(i);
  return 0;
}

int move_bar(const std::vector<MenuEntry>& entries, int bar, int key, bool& letter_hit) {
  letter_hit = false;
  const int n = int(entries.size());
  if (n == 0) return -1;
  switch (key) {
    case key::Left:
    case key::Up:
      // Adding n first keeps the remainder non-negative: from bar 0 of 5, (0 + 5 - 1) % 5 is 4.
      return (bar + n - 1) % n;
    case key::Right:
    case key::Down:
      return (bar + 1) % n;
    case key::Home:
      return 0;
    case key::End:
      return n - 1;
    default:
      break;
  }
  if (key < 'A' || (key > 'Z' && key < 'a') || key > 'z') return -1;
  const char letter = char(key & ~0x20);
  // The search starts after the bar and ends on it: with n = 4 and bar 2 it tries 3, 0, 1, 2.
  // Repeated presses thus walk through entries sharing a letter, and a lone match stays put.
  for (int step = 1; step <= n; ++step) {
    const int i = (bar + step) % n;
    if (selection_letter(entries[size_t(i)].text) == letter) {
      letter_hit = true;
      return i;
    }
  }
  return -1;
}

}  // namespace kel::screen

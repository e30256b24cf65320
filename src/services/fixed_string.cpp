/*
 * Trims, pads and compares blank-padded text. The trims return views into the caller's characters,
 * which must stay alive; the functions that return a string make a copy.
 */
#include "services/fixed_string.h"

namespace kel {

std::string_view rtrim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view trim(std::string_view s) {
  s = rtrim(s);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

int compare_upper(std::string_view a, std::string_view b) {
  // Most calls compare a group's field with itself, record after record.
  if (a == b) return 0;
  // Unsigned, so that bytes from 0x80 up sort after the ASCII letters.
  auto up = [](char c) { return int(uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)); };
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (up(a[i]) != up(b[i])) return up(a[i]) - up(b[i]);
  // With equal beginnings the shorter text sorts first; trailing blanks count, so "AB" comes
  // before "AB ".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string pad(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string center(std::string_view s, size_t width) {
  s = rtrim(s);
  if (s.size() >= width) return std::string(s.substr(0, width));
  size_t spare = width - s.size();
  // "ABCD" in 9 columns leaves 5 spare: 3 go left, 2 right.
  size_t left = spare - spare / 2;  // the odd blank goes to the left
  return std::string(left, ' ') + std::string(s) + std::string(spare - left, ' ');
}

}  // namespace kel

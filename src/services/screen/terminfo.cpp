#include "services/screen/terminfo.h"

#include <curses.h>
#include <term.h>

namespace kel::screen {
namespace {

struct StringCapability {
  const char* name;
  std::string Terminfo::*field;
};
constexpr StringCapability kStrings[] = {
    {"clear", &Terminfo::clear_all}, {"cup", &Terminfo::cup},     {"sgr0", &Terminfo::sgr0},
    {"bold", &Terminfo::bold},       {"blink", &Terminfo::blink}, {"rev", &Terminfo::rev},
    {"setaf", &Terminfo::setaf},     {"setab", &Terminfo::setab}, {"civis", &Terminfo::civis},
    {"cnorm", &Terminfo::cnorm},     {"smcup", &Terminfo::smcup}, {"rmcup", &Terminfo::rmcup},
};

// A capability without its padding ($<5>): delays for terminals on slow serial
// lines, which tputs would turn into waiting and which are no bytes to send.
std::string string_cap(const char* name) {
  const char* found = tigetstr(name);
  std::string s = found != nullptr && found != reinterpret_cast<const char*>(-1) ? found : "";
  for (size_t at; (at = s.find("$<")) != std::string::npos;) {
    const size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end + 1 - at);
  }
  return s;
}

std::string format(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a, b);
  return s != nullptr ? s : "";
}

}  // namespace

std::string Terminfo::at(int row, int col) const { return format(cup, row - 1, col - 1); }
std::string Terminfo::foreground(int colour) const { return format(setaf, colour); }
std::string Terminfo::background(int colour) const { return format(setab, colour); }

bool load_terminfo(int fd, Terminfo& out) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return false;
  for (const StringCapability& c : kStrings) out.*c.field = string_cap(c.name);
  if (std::string bel = string_cap("bel"); !bel.empty()) out.bel = bel;
  const int colours = tigetnum("colors");
  out.colours = colours > 0 && !out.setaf.empty() && !out.setab.empty() ? colours : 0;
  out.last_cell_scrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  // Everything is copied out: the entry itself is not needed any more.
  del_curterm(cur_term);
  return !out.cup.empty();
}

}  // namespace kel::screen

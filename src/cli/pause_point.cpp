/*
 * Matches a point's name against one environment setting and, on a match, trades a byte each way
 * over two descriptors.
 */
#include "cli/pause_point.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kel::cli {

void pause_point(std::string_view name) {
  const char* setting = std::getenv("KELVANOR_PAUSE");
  if (!setting) return;
  const std::string_view s(setting);
  // The colon must follow the name directly: with "import:5:6" set, the point "imp" finds 'o'
  // there and returns.
  if (!s.starts_with(name) || s.size() <= name.size() || s[name.size()] != ':') return;
  int out = -1, in = -1;
  if (std::sscanf(setting + name.size(), ":%d:%d", &out, &in) != 2) return;
  char byte = 1;
  while (write(out, &byte, 1) < 0 && errno == EINTR) {
  }
  while (read(in, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace kel::cli

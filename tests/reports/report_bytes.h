// Comparing report bytes: a mismatch names the first differing offset and shows
// the bytes around it with CR, LF and FF made visible.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace kel::reports::testing {

inline std::string visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r')
      out += "<CR>";
    else if (c == '\n')
      out += "<LF>";
    else if (c == '\f')
      out += "<FF>";
    else if (c == '\0')
      out += "<NUL>";
    else
      out += c;
  }
  return out;
}

inline ::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at
         << "\n  actual:   ..." << visible(actual.substr(std::min(from, actual.size()), 80))
         << "\n  expected: ..." << visible(expected.substr(std::min(from, expected.size()), 80));
}

}  // namespace kel::reports::testing

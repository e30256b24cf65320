// The range of system/user ids a report covers, and the test of an id against it.
#pragma once

#include <string_view>

#include "services/fixed_string.h"

namespace kel::reports {

struct Limits {
  // The low and the high limit. Eight A (low) or eight Z (high), what a limit left
  // blank becomes, does not bound the range.
  Str<8> from{"AAAAAAAA"};
  Str<8> to{"ZZZZZZZZ"};
};

// The limits as the limits window leaves them for what was typed: a limit left
// blank becomes eight A (low) or eight Z (high).
Limits limits_as_typed(std::string_view from, std::string_view to);

// Whether `system_id` lies within the limits. Ids compare as key values do
// (upper-cased, character-code order), so the range agrees with the order the
// report walks. A limit left blank (eight A, eight Z) does not bound the range: ids
// that begin with a digit or sort after Z are inside it.
bool within(const Limits& limits, std::string_view system_id);

}  // namespace kel::reports

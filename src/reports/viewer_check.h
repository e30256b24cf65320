// CHKERR at the viewer's call sites. The error code is tested here first because
// some sites run once per line of the report, tens of millions of times.
#pragma once

#include <string_view>

#include "services/records/error_state.h"
#include "dialogs/chkerr.h"

namespace kel::reports::viewer {

inline void check(std::string_view location) {
  if (records::errorcode() != 0) dialogs::CHKERR(location);
}

}  // namespace kel::reports::viewer

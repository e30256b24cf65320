#pragma once

#include <string_view>

namespace kel::reports {

// VIEW_: shows a report file on the full screen; returns at once when the file
// cannot be opened. Does not delete the file.
void VIEW_(std::string_view file_name);

}  // namespace kel::reports

#pragma once

#include <cstdint>

namespace kel::reports {

// GETDEVICE_: the report destination window. Sets REPORT_DEVICE, ACTION_CODE (0
// when the user starts the report) and `screen` (1 screen, 0 printer or disk).
void GETDEVICE_(uint8_t& screen);

}  // namespace kel::reports

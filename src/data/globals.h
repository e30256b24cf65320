// The global variables through which procedures hand work to each other, and
// SETMEMMSG.
#pragma once

#include <cstdint>

#include "services/fixed_string.h"

namespace kel::data {

// What a called form or table is to do (1 add, 2 change, 3 delete, 4 pick,
// 5 inquire); 0 on return when it did it.
extern int16_t ACTION_CODE;
extern Str<30> MESSAGE_TEXT;
extern Str<8> SELECT_MODE;
// "<F2> = Installation Update" or blank, on the software and system/user forms.
extern Str<26> HINT_TEXT;

extern Str<30> REPORT_DEVICE;
extern Str<41> REPORT_TITLE;
extern int16_t REPORT_PAGE;
extern int16_t REPORT_LINE;

extern Str<30> LIMIT_CAPTION;
extern Str<8> LIMIT_FROM;
extern Str<8> LIMIT_TO;

// SETMEMMSG: MESSAGE_TEXT from ACTION_CODE.
void SETMEMMSG();

// Every global back to blank or zero (tests).
void reset_globals();

}  // namespace kel::data

/*
 * Defines the state that procedures share and derives the message text from the action code, which
 * must therefore be set before SETMEMMSG is called.
 */
#include "data/globals.h"

namespace kel::data {

int16_t ACTION_CODE = 0;
Str<30> MESSAGE_TEXT;
Str<8> SELECT_MODE;
Str<26> HINT_TEXT;

Str<30> REPORT_DEVICE;
Str<41> REPORT_TITLE;
int16_t REPORT_PAGE = 0;
int16_t REPORT_LINE = 0;

Str<30> LIMIT_CAPTION;
Str<8> LIMIT_FROM;
Str<8> LIMIT_TO;

void SETMEMMSG() {
  switch (ACTION_CODE) {
    case 1: MESSAGE_TEXT = "Record will be Added"; break;
    case 2: MESSAGE_TEXT = "Record will be Changed"; break;
    case 3:
    case 4: MESSAGE_TEXT.clear(); break;
    case 5: MESSAGE_TEXT = "Press <Enter> to Continue"; break;
    // Other codes, 0 among them, keep the previous message, whereas 3 and 4 blank it.
    default: break;
  }
}

// A global added above needs its line here, or its value survives the reset.
void reset_globals() {
  ACTION_CODE = 0;
  MESSAGE_TEXT.clear();
  SELECT_MODE.clear();
  HINT_TEXT.clear();
  REPORT_DEVICE.clear();
  REPORT_TITLE.clear();
  REPORT_PAGE = 0;
  REPORT_LINE = 0;
  LIMIT_CAPTION.clear();
  LIMIT_FROM.clear();
  LIMIT_TO.clear();
}

}  // namespace kel::data

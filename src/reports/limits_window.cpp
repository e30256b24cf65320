/*
 * Asks the user for a low and a high id and keeps them in LIMIT_FROM and LIMIT_TO. SWRPTL loops
 * around accept_cycle: each pass takes the screen's text into the two limits, shows their
 * descriptions by way of the shared USE buffer, and then acts on the field the user has just
 * finished.
 */
#include "reports/limits_window.h"

#include "data/globals.h"
#include "data/records.h"
#include "reports/limits.h"
#include "reports/popup.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/screen/field_builders.h"
#include "services/screen/fields.h"
#include "services/screen/form_cycle.h"
#include "services/screen/grid.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports {

using data::LIMIT_FROM;
using data::LIMIT_TO;

namespace {

constexpr screen::Attr kBoxColour = 0x3F;     // bright white on cyan
constexpr screen::Attr kTextColour = 0x38;    // dark grey on cyan
constexpr screen::Attr kPromptColour = 0x3E;  // yellow on cyan
constexpr int kRows = 11, kCols = 38;         // inside the shadow

// Numbered from 1 in the order in which limits_screen lists def.fields; s.field() and s.select()
// work with these numbers, so the two lists must change together.
enum Field { kLeave = 1, kFrom, kTo, kContinue, kConfirm };

screen::ScreenDef limits_screen() {
  screen::ScreenDef def{8, 33, kRows + 1, kCols + 1, kTextColour, true, popup_frame(kRows, kCols, kBoxColour), {}};
  def.items.insert(def.items.end(), {screen::Text{2, 10, "Limit this report by"},
                                     screen::Text{4, 10, "within the range of:"}, screen::Text{6, 4, "Low Limit"},
                                     screen::Text{8, 4, "High Limit"}});
  const screen::EntryOptions limit{.attr = kBoxColour};
  def.fields = {screen::hot_field(9, 35), screen::entry_field(6, 17, screen::var(LIMIT_FROM), limit),
                screen::entry_field(8, 17, screen::var(LIMIT_TO), limit),
                screen::pause_field(10, 8, "Press <Enter> to Continue", kPromptColour), screen::hot_field(10, 33)};
  return def;
}

// The description of the system/user a limit names, read into the USE buffer
// (blank when there is none).
std::string_view description_of(const Str<8>& limit) {
  data::USE.SYSTEMID = limit.view();
  data::use_file().get(data::USE_KEY::BY_SYSTEMID);
  // Without the clear, a limit that names no system/user could show the description read for the
  // other one. The view returned looks into USE, so it must be shown before the next call reads
  // over it.
  if (records::errorcode() != 0) data::use_file().clear();
  return data::USE.DESCRIPTION.view();
}

// A blank limit is given its end of the alphabet, for the user to see.
void fill_blank(screen::Screen& s, Str<8>& limit, const Str<8>& end) {
  if (limit.blank()) limit = end.view();
  // The display comes first because update takes the text on the screen into the variables: the
  // other way round, the blank still shown would replace the value just filled in.
  s.display();
  s.update();
}

}  // namespace

void SWRPTL() {
  screen::Screen s(limits_screen());
  screen::Window& w = s.window();
  uncover_corners(w, kRows, kCols);
  screen::hide_cursor();
  LIMIT_FROM.clear();
  LIMIT_TO.clear();
  s.display();

  for (;;) {
    s.update();
    w.show(7, 5, description_of(LIMIT_FROM));
    w.show(9, 5, description_of(LIMIT_TO));
    w.show(3, 5, data::LIMIT_CAPTION.view());

    const screen::Cycle cycle = screen::accept_cycle(s);
    if (cycle == screen::Cycle::CtrlEsc) return;
    if (cycle == screen::Cycle::Completing) continue;
    const int key = screen::keycode();
    switch (s.field()) {
      case kLeave:
        if (key == key::Esc) return;
        break;
      case kFrom:
        fill_blank(s, LIMIT_FROM, Limits{}.from);
        break;
      case kTo:
        fill_blank(s, LIMIT_TO, Limits{}.to);
        break;
      case kContinue:
        // Key code 0 is what a completion started by Ctrl-Enter leaves, so it passes like Enter.
        // After another key the user is held on the prompt.
        if (key != key::Enter && key != key::CtrlEnter && key != 0) {
          screen::beep();
          s.select(kContinue);
        }
        break;
      case kConfirm:
        // The one path on which this function sets ACTION_CODE; the returns above leave it alone.
        data::ACTION_CODE = 0;
        return;
      default:
        break;
    }
  }
}

}  // namespace kel::reports

#include "maintenance/master_forms.h"

#include "data/globals.h"
#include "maintenance/calls.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::HINT_TEXT;

constexpr std::string_view kHint = "<F2> = Installation Update";

}  // namespace

void add_installation_upkeep(FormSpec& spec, const MasterForm& m) {
  spec.new_state = [] { return std::any(MasterLocals{}); };
  const Upkeep* upkeep = &m.upkeep;
  const bool with_table = m.installation_table != nullptr;
  spec.on_open = [upkeep, with_table](Form& f) {
    if (with_table) HINT_TEXT = ACTION_CODE != 1 ? kHint : "";
    if (ACTION_CODE != 1) f.state<MasterLocals>().old_id = upkeep->owner.id.view();
  };
  spec.write = [upkeep](Form& f) { return write_with_installations(*upkeep, f.state<MasterLocals>().old_id.view()); };
  // The hint's field, just after the id, is a pass-through field: the user backing
  // up from the field after it (the system/user form's prompt) stops there, and the
  // way back goes on to the id.
  spec.field_actions[m.hint_field] = [upkeep, with_table](Form& f) {
    const int key = screen::keycode();
    if (key == key::Esc || key == key::Up) {
      f.screen().select(f.spec().key_field);
    } else if (with_table && ACTION_CODE == 1 && !upkeep->owner.id.blank()) {
      HINT_TEXT = kHint;
    }
    return Then::Done;
  };
  if (!with_table) return;

  spec.extra_alerts = {key::f(2)};
  spec.on_alert = [upkeep, table = m.installation_table](Form& f) {
    // The table lists the installations of the id on the form. Before one is typed
    // there is no owner: an installation added there would belong to no record.
    screen::Screen& s = f.screen();
    s.update(s.field());
    if (upkeep->owner.id.blank()) {
      screen::beep();
      s.select(s.field());
      return Then::Done;
    }
    call_from_field(s, table);
    return Then::Done;
  };
}

}  // namespace kel::maintenance

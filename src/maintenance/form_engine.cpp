#include "maintenance/form_engine.h"

#include <algorithm>
#include <string>

#include "data/globals.h"
#include "services/records/error_state.h"
#include "services/screen/form_cycle.h"
#include "services/screen/grid.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"
#include "dialogs/prompts.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;
using data::MESSAGE_TEXT;

constexpr screen::Attr kMessageColour = 0x1B;  // light cyan on blue
constexpr screen::Attr kHintColour = 0x1E;     // yellow on blue
constexpr int kMessageWidth = 30;

constexpr std::string_view kDuplicateEntry = "Creates Duplicate Entry";

void right_justify_message() {
  const std::string_view text = MESSAGE_TEXT.trimmed();
  MESSAGE_TEXT = std::string(kMessageWidth - text.size(), ' ') + std::string(text);
}

bool completes_pause(int code) { return code == key::Enter || code == key::CtrlEnter || code == 0; }

}  // namespace

Form::Form(const FormSpec& spec)
    : spec_(spec), screen_(spec.screen), state_(spec.new_state ? spec.new_state() : std::any()) {}

void Form::show_message() {
  screen_.window().show(spec_.message_row, spec_.message_col, MESSAGE_TEXT.view(), kMessageColour);
  if (spec_.hint_row != 0) screen_.window().show(spec_.hint_row, spec_.hint_col, data::HINT_TEXT.view(), kHintColour);
}

bool Form::stepping_forward_on_its_own() const {
  return screen_.field() > 1 && screen::keycode() == 0 && screen_.selected() > screen_.field();
}

void Form::run() {
  screen::hide_cursor();
  // Field 1 is passed first and hands on the last key seen: the key that opened the
  // form must not read as the Esc that backs out of it.
  screen::set_keycode(0);
  if (spec_.on_open) spec_.on_open(*this);
  data::SETMEMMSG();
  screen_.display();

  for (;;) {
    right_justify_message();
    if (!stepping_forward_on_its_own()) {
      if (spec_.refresh) spec_.refresh(*this);
      show_message();
    }

    const screen::Cycle cycle = screen::accept_cycle(screen_, spec_.extra_alerts);
    if (cycle == screen::Cycle::CtrlEsc) return;
    if (cycle == screen::Cycle::Completing) continue;
    const int code = screen::keycode();
    if (std::find(spec_.extra_alerts.begin(), spec_.extra_alerts.end(), code) != spec_.extra_alerts.end()) {
      if (spec_.on_alert && spec_.on_alert(*this) == Then::Leave) return;
      continue;
    }

    const int field = screen_.field();
    Then then = Then::Standard;
    if (auto own = spec_.field_actions.find(field); own != spec_.field_actions.end()) {
      then = own->second(*this);
    }
    if (then == Then::Standard) then = design_action(field);
    if (then == Then::Leave) return;
  }
}

Then Form::design_action(int field) {
  if (field == 1) return first_field();
  if (field == spec_.key_field) return key_field();
  if (field == spec_.pause_field) return pause_field();
  if (field == spec_.write_field) return write_step();
  if (field == spec_.inquiry_field) return inquiry_end();
  return Then::Done;
}

Then Form::first_field() {
  if (screen::keycode() == key::Esc) return Then::Leave;
  if (ACTION_CODE == 3) {
    if (dialogs::DELETEYN() == 1) {
      screen_.select(spec_.write_field);
      return Then::Done;
    }
    ACTION_CODE = 0;
    return Then::Leave;
  }
  if (ACTION_CODE == 5) screen_.select(spec_.inquiry_field);
  return Then::Done;
}

Then Form::key_field() {
  for (records::KeyId key : spec_.duplicate_keys) {
    if (file().duplicate(key)) {
      MESSAGE_TEXT = kDuplicateEntry;
      screen_.select(spec_.key_field);
      screen::beep();
      break;
    }
  }
  return Then::Done;
}

Then Form::pause_field() {
  if (!completes_pause(screen::keycode())) {
    screen::beep();
    screen_.select(spec_.pause_field);
  }
  return Then::Done;
}

Then Form::write_step() {
  if (ACTION_CODE < 1 || ACTION_CODE > 3) {  // an inquiry writes nothing
    ACTION_CODE = 0;
    return Then::Leave;
  }
  if (spec_.write) {
    spec_.write(*this);
  } else if (ACTION_CODE == 1) {
    file().add();
  } else if (ACTION_CODE == 2) {
    file().put();
  } else {
    file().erase();
  }
  if (records::errorcode() == records::kDuplicateKey) {
    MESSAGE_TEXT = records::error();
    screen_.select(spec_.first_entry_field);
    return Then::Done;
  }
  if (records::errorcode() != records::kOk) screen::stop(records::error());
  ACTION_CODE = 0;
  return Then::Leave;
}

Then Form::inquiry_end() {
  // Ctrl-Enter reaches this field as the completion it starts, with no key.
  if (completes_pause(screen::keycode())) {
    screen_.select(spec_.write_field);
  } else {
    screen::beep();
    screen_.select(spec_.inquiry_field);
  }
  return Then::Done;
}

void run_form(const FormSpec& spec) {
  Form form(spec);
  form.run();
}

}  // namespace kel::maintenance

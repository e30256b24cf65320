#include "maintenance/form_engine.h"

#include <algorithm>
#include <string>

#include "data/globals.h"
#include "services/fixed_string.h"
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
// A write refused because another user changed or deleted the record since it was
// read (43). Each fills the 30 characters of the message slot.
constexpr std::string_view kChangedByAnother = "Record changed by another user";
constexpr std::string_view kDeletedByAnother = "Record deleted by another user";
static_assert(kChangedByAnother.size() <= kMessageWidth && kDeletedByAnother.size() <= kMessageWidth);

void right_justify_message() {
  const std::string_view text = MESSAGE_TEXT.trimmed();
  MESSAGE_TEXT = std::string(kMessageWidth - text.size(), ' ') + std::string(text);
}

bool completes_pause(int code) { return code == key::Enter || code == key::CtrlEnter || code == 0; }

// ADD, PUT or DELETE by ACTION_CODE; the outcome.
int write_record(records::IndexedFile& file) {
  if (ACTION_CODE == 1) {
    file.add();
  } else if (ACTION_CODE == 2) {
    file.put();
  } else {
    file.erase();
  }
  return records::errorcode();
}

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
      show_codes();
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

void Form::show_codes() {
  if (spec_.code_fields.empty()) return;
  screen_.update();
  for (const CodeField& code : spec_.code_fields) {
    read_or_clear(code.lookup);
    if (shown_alone_ != code.field) show_text(code, code.text->view());
  }
}

void Form::show_text(const CodeField& code, std::string_view text) {
  const screen::FieldDef& at = spec_.screen.fields[size_t(code.field - 1)];
  screen_.window().show(at.row, at.col, pad(text, code.text->size()), kValueColour);
  if (code.blank_text == BlankText::ShowsCode && rtrim(text).empty()) screen_.display(code.field);
}

Then Form::pass_gate(const CodeField& code) {
  const int key = screen::keycode();
  if (key != key::Esc && key != key::Up) {
    shown_alone_ = code.field;
    show_text(code, "");
    screen_.display(code.field);
    return Then::Done;
  }
  if (key == key::Up && code.back_to == 1) {
    // Nothing lies above the code to back into; going round through field 1 would
    // hand the Up on to this gate again and again. The code is still being edited.
    screen_.select(code.field);
    return Then::Done;
  }
  if (shown_alone_ == code.field) show_text(code, code.text->view());
  screen_.select(code.back_to);
  return Then::Done;
}

bool Form::take_code(const CodeField& code) {
  shown_alone_ = code.shown_alone == ShownAlone::UntilCompleted ? 0 : code.field;
  return look_up(screen_, code.field, code.lookup);
}

Then Form::design_action(int field) {
  if (field == 1) return first_field();
  for (const CodeField& code : spec_.code_fields) {
    if (field == code.gate) return pass_gate(code);
    // A code neither on file nor picked stays to be edited: nothing else is tested.
    if (field == code.field && !take_code(code)) return Then::Done;
  }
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
  const int64_t record = file().pointer();
  const int code = spec_.write ? spec_.write(*this) : write_record(file());
  if (code == records::kDuplicateKey) {
    MESSAGE_TEXT = records::error_text(code);
    screen_.select(spec_.first_entry_field);
    return Then::Done;
  }
  if (code == records::kRecordHeld) return met_another_users_write(record);
  if (code != records::kOk) screen::stop(records::error_text(code));
  ACTION_CODE = 0;
  return Then::Leave;
}

// Several users share the files: another one changed or deleted the record since
// this form read it, and nothing was written (nor any installation renamed). The
// form starts again on the record as it now stands, so that the user sees the other
// change before writing again, with the locals of that record (the old nickname
// whose installations a rename moves): back at the first entry field, or, for a
// deletion, at the question whether to delete it. A record no longer on file
// closes the form once the user has seen why (any key).
Then Form::met_another_users_write(int64_t record) {
  file().get_by_number(record);
  const int code = records::errorcode();
  if (code == records::kRecordNotFound) {
    MESSAGE_TEXT = kDeletedByAnother;
    right_justify_message();
    show_message();
    screen::beep();
    screen::ask();
    ACTION_CODE = 0;
    return Then::Leave;
  }
  if (code != records::kOk) {
    screen::stop(records::error_text(code));
    ACTION_CODE = 0;
    return Then::Leave;
  }
  if (spec_.on_open) spec_.on_open(*this);
  MESSAGE_TEXT = kChangedByAnother;
  shown_alone_ = 0;
  screen_.display();
  if (ACTION_CODE == 3) {
    // Field 1 asks again. It is reached with no key, which must not read as an Esc.
    screen::set_keycode(0);
    screen_.select(1);
  } else {
    screen_.select(spec_.first_entry_field);
  }
  return Then::Done;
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

// The entry-form engine: one algorithm for every maintenance form (categories,
// publishers, software, systems/users and installations). A form is a FormSpec
// (form_frame.h makes the parts all forms share): its screen, the numbers of the
// fields the design gives a meaning to, its looked-up codes (code_field.h), and
// hooks where a form adds to the design (F2, a write step that keeps other files in
// step).
//
// The cycle, for every form:
//   - MESSAGE_TEXT is right-justified; unless the form is stepping forward on its own
//     (the field that last completed is after field 1, completed with no key, and the
//     next field lies after it) each looked-up code is read, after the screen values
//     are taken into their variables, and its text shown where it covers the code;
//     and the message slot (and the hint slot) is painted.
//   - One pass of the form cycle (form_cycle.h), with the instance's extra keys:
//     Ctrl-Esc returns, Ctrl-Enter starts the completion, an extra key goes to
//     on_alert.
//   - Otherwise the completed field's action: the instance's own action first (if it
//     has one for that field), then the design's action for fields 1, a code's gate
//     and the code, key, pause, write-now and inquiry-end.
// ACTION_CODE is 0 on return when the job was done, unchanged after Esc or Ctrl-Esc.
//
// A form's locals (the old nickname, which code shows alone) live in the Form of
// one run, the instance's own made by its new_state: a form that opens inside
// another form (a lookup's form inside an installation form) has its own.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "maintenance/code_field.h"
#include "services/records/indexed_file.h"
#include "services/screen/fields.h"

namespace kel::maintenance {

class Form;

// The colours of the forms.
constexpr screen::Attr kFormColour = 0x17;    // grey on blue
constexpr screen::Attr kValueColour = 0x1F;   // white on blue: values off the edit
constexpr screen::Attr kPromptColour = 0x1B;  // light cyan on blue

// What an instance's hook tells the engine to do next.
enum class Then {
  Standard,  // carry on with the design's own action for this field, if it has one
  Done,      // the field's action is complete: next cycle
  Leave,     // return from the form now
};

using FormHook = std::function<Then(Form&)>;

struct FormSpec {
  records::IndexedFile& (*file)();
  screen::ScreenDef screen;  // window, items and the numbered fields
  int message_row, message_col;  // the message slot: MESSAGE_TEXT, 30 characters
  int hint_row = 0, hint_col = 0;  // the hint slot (HINT_TEXT, 26 characters); row 0 for none

  int key_field;  // DUPLICATE is tested when it completes
  std::vector<records::KeyId> duplicate_keys;  // tested in order; the first hit refuses
  int first_entry_field = 2;  // where a duplicate refused at write time sends the user
  int pause_field = 0;        // "Press <Enter> to Accept - <Esc> to Edit"; 0 for none
  int write_field;            // write now
  int inquiry_field;          // end of an inquiry

  std::vector<CodeField> code_fields;  // the looked-up codes, in ACCEPT order
  std::vector<int> extra_alerts;  // keys besides Ctrl-Enter and Ctrl-Esc (F2)

  // The locals of one run, for Form::state (none when absent).
  std::function<std::any()> new_state;
  // After the window opens, before SETMEMMSG (locals such as the old nickname).
  std::function<void(Form&)> on_open;
  // An extra alerted key completed ACCEPT.
  FormHook on_alert;
  // The instance's own field actions, run before the design's action of that field.
  std::map<int, FormHook> field_actions;
  // The write step for ACTION_CODE 1, 2 and 3; when absent, ADD, PUT or DELETE of the
  // file. Returns the outcome (an error code) of the write of the record the form is
  // about.
  std::function<int(Form&)> write;
};

class Form {
 public:
  explicit Form(const FormSpec& spec);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const FormSpec& spec() const { return spec_; }
  screen::Screen& screen() { return screen_; }
  records::IndexedFile& file() { return spec_.file(); }

  // The locals of this run. REQUIRES: T is the type the spec's new_state makes.
  template <class T>
  T& state() {
    return std::any_cast<T&>(state_);
  }

  // Puts MESSAGE_TEXT into the message slot (and HINT_TEXT into the hint slot).
  void show_message();
  // Runs the cycle until the form returns.
  void run();

 private:
  bool stepping_forward_on_its_own() const;
  void show_codes();
  void show_text(const CodeField& code, std::string_view text);
  Then pass_gate(const CodeField& code);
  bool take_code(const CodeField& code);
  Then design_action(int field);
  Then first_field();
  Then key_field();
  Then pause_field();
  Then write_step();
  Then met_another_users_write(int64_t record);
  Then inquiry_end();

  const FormSpec& spec_;
  screen::Screen screen_;
  std::any state_;
  int shown_alone_ = 0;  // the code field whose text stays away; 0 for none
};

// Opens the form of `spec` on the file's record buffer and runs it.
void run_form(const FormSpec& spec);

}  // namespace kel::maintenance

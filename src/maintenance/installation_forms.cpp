// The installation forms: one side of the installation is fixed by the table that
// calls the form; the form asks only for the other side's id, checks it against the
// other side's file (with its lookup), refuses a pair already on file and writes as
// soon as the id is accepted: there is no "Press <Enter> to Accept" pause.
//
// Until the user moves forward into the id, the other side's description covers the
// id field, so a deletion shows what the installation is about.
//
// The lookup may run the other side's form, which renames or deletes installations;
// that upkeep gives back the SBS buffer and current record it found (upkeep.h), so
// the installation held here, fixed side and all, is still the one to write.
#include <string>

#include "data/records.h"
#include "maintenance/calls.h"
#include "maintenance/form_frame.h"
#include "maintenance/installation_sides.h"
#include "maintenance/installations.h"
#include "maintenance/lookups.h"
#include "services/fixed_string.h"
#include "services/screen/field_builders.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::SBS;

constexpr screen::Attr kTitleColour = 0x1E;  // yellow on blue
constexpr screen::Attr kShadowColour = 0x07;
constexpr int kGateField = 2, kIdField = 3;
constexpr Place kDescriptionSlot{4, 12};
constexpr int kDescriptionWidth = 30;

// The locals of one run: whether the user has moved into the id, after which the
// description no longer covers it. Blank each time the form opens.
struct DescriptionFlag {
  bool id_entered = false;
};

// What tells one installation form from the other.
struct InstallationForm {
  const char* title;
  const char* label;
  screen::TextVar id;            // the side entered
  Lookup other_side;             // its file and lookup table
  std::string (*description)();  // the other side read for the id, as the slot shows it
};

void show_description(Form& form, const std::string& text) {
  form.screen().window().show(kDescriptionSlot.row, kDescriptionSlot.col, pad(text, kDescriptionWidth), kValueColour);
}

FormSpec installation_form(const InstallationForm& f) {
  screen::ScreenDef window{11, 28, 7, 44, kFormColour, true, {}, {}};
  window.items = {
      screen::Box{1, 1, 6, 43},
      screen::Text{1, 3, f.title, kTitleColour},
      screen::Shadow{7, 2, 1, 43, kShadowColour, true},
      screen::Shadow{2, 44, 6, 1, kShadowColour, true},
      screen::Text{4, 3, f.label},
  };
  FormSpec spec = form_frame({.file = data::sbs_file,
                              .window = window,
                              .first = {5, 42},
                              .fields = {screen::pass_through_field(4, 2),
                                         screen::entry_field(4, 12, f.id, {.upper = true, .attr = kValueColour})},
                              .message = {2, 12},
                              .hint = std::nullopt,
                              .prompt = std::nullopt,
                              .end = {4, 20},
                              .key_field = kIdField,
                              .duplicate_keys = {data::SBS_KEY::BY_SOFTWARE, data::SBS_KEY::BY_SYSTEMID}});
  spec.new_state = [] { return std::any(DescriptionFlag{}); };
  spec.refresh = [&f](Form& form) {
    form.screen().update();
    const std::string description = f.description();
    if (!form.state<DescriptionFlag>().id_entered) show_description(form, description);
  };
  spec.field_actions[kGateField] = [](Form& form) {
    const int code = screen::keycode();
    if (code == key::Esc) {
      form.screen().select(1);  // which leaves the form
    } else if (code == key::Up) {
      // Nothing lies above the id to back into; going round through field 1 would
      // hand the Up on to this gate again and again.
      form.screen().select(kIdField);
    } else {
      form.state<DescriptionFlag>().id_entered = true;
      show_description(form, "");
      form.screen().display(kIdField);
    }
    return Then::Done;
  };
  spec.field_actions[kIdField] = [&f](Form& form) {
    form.state<DescriptionFlag>().id_entered = true;
    return look_up(form.screen(), kIdField, f.other_side) ? Then::Standard : Then::Done;
  };
  return spec;
}

const InstallationForm kSoftwareInstalledOn{
    "Software Installed On", "SystemID", screen::var(SBS.SYSTEMID),
    Lookup{data::use_file, data::USE_KEY::BY_SYSTEMID, screen::var(SBS.SYSTEMID), screen::var(data::USE.SYSTEMID),
           SWUSES2},
    read_system_description};

const InstallationForm kInstalledSoftware{
    "Installed Software", "Software", screen::var(SBS.SOFTWARE),
    Lookup{data::reg_file, data::REG_KEY::BY_NICKNAME, screen::var(SBS.SOFTWARE), screen::var(data::REG.NICKNAME),
           SWREGS1},
    read_software_product};

}  // namespace

void SWSBSE2() {
  static const FormSpec spec = installation_form(kSoftwareInstalledOn);
  run_form(spec);
}

void SWSBSE1() {
  static const FormSpec spec = installation_form(kInstalledSoftware);
  run_form(spec);
}

}  // namespace kel::maintenance

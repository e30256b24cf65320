// The installation forms: one side of the installation is fixed by the table that
// calls the form; the form asks only for the other side's id, checks it against the
// other side's file (with its lookup), refuses a pair already on file and writes as
// soon as the id is accepted: there is no "Press <Enter> to Accept" pause.
//
// Until the user moves forward into the id, the other side's description covers the
// id field (a looked-up code, code_field.h), so a deletion shows what the
// installation is about; with no description (the other side is not on file) the id
// itself shows.
//
// The lookup may run the other side's form, which renames or deletes installations;
// that upkeep gives back the SBS buffer and current record it found (upkeep.h), so
// the installation held here, fixed side and all, is still the one to write.
#include "maintenance/installation_forms.h"

#include "data/records.h"
#include "maintenance/form_frame.h"
#include "maintenance/installation_sides.h"
#include "services/screen/field_builders.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kTitleColour = 0x1E;  // yellow on blue
constexpr screen::Attr kShadowColour = 0x07;
constexpr int kGateField = 2, kIdField = 3;

// What tells one installation form from the other.
struct InstallationForm {
  const char* title;
  const char* label;
  const CodeLookup& other_side;  // the side entered, in its file, with its lookup table
  const Str<30>& description;    // the other side's record, as the slot shows it
};

FormSpec installation_form(const InstallationForm& f) {
  // The box and its shadow leave two corners of the window's rectangle to the
  // screen beneath (the table the form opens over).
  screen::ScreenDef window{11, 28, 7, 44, kFormColour, true, {}, {}};
  window.cover = screen::Cover::Keep;
  window.items = {
      screen::Box{.row = 1, .col = 1, .rows = 6, .cols = 43, .fill = true},
      screen::Text{1, 3, f.title, kTitleColour},
      screen::Shadow{7, 2, 1, 43, kShadowColour, true},
      screen::Shadow{2, 44, 6, 1, kShadowColour, true},
      screen::Text{4, 3, f.label},
  };
  FormSpec spec = form_frame({.file = data::sbs_file,
                              .window = window,
                              .first = {5, 42},
                              .fields = {screen::pass_through_field(4, 2),
                                         screen::entry_field(4, 12, f.other_side.code,
                                                             {.upper = true, .attr = kValueColour})},
                              .message = {2, 12},
                              .hint = std::nullopt,
                              .prompt = std::nullopt,
                              .end = {4, 20},
                              .key_field = kIdField,
                              .duplicate_keys = {data::SBS_KEY::BY_SOFTWARE, data::SBS_KEY::BY_SYSTEMID}});
  // Once the user has moved into the id, the description no longer covers it.
  spec.code_fields = {{.gate = kGateField,
                       .field = kIdField,
                       .back_to = 1,  // which leaves the form
                       .lookup = f.other_side,
                       .text = &f.description,
                       .shown_alone = ShownAlone::ForTheRun,
                       .blank_text = BlankText::ShowsCode}};
  return spec;
}

const InstallationForm kSoftwareInstalledOn{.title = "Software Installed On",
                                            .label = "SystemID",
                                            .other_side = kInstallationSystem,
                                            .description = data::USE.DESCRIPTION};

const InstallationForm kInstalledSoftware{.title = "Installed Software",
                                              .label = "Software",
                                              .other_side = kInstallationSoftware,
                                              .description = data::REG.PRODUCT};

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

// The system/user forms: the plain form design over a description and an id, with
// the installations kept in step with the id, and F2 to the software installed.
#include "maintenance/system_forms.h"

#include "data/globals.h"
#include "data/records.h"
#include "maintenance/form_frame.h"
#include "maintenance/installation_tables.h"
#include "maintenance/master_forms.h"
#include "maintenance/rule_options.h"
#include "services/screen/field_builders.h"

namespace kel::maintenance {
namespace {

using data::USE;

// Field numbers as the form frame counts them: the first entry of the list in system_form is field
// 2, so the id, the second, is 3 and the pass-through field after it is 4. A field put in before
// them shifts both.
constexpr int kIdField = 3, kHintField = 4;

// A PUT shows the updating text only when the id has changed: with the same id the record is
// written before any status line opens.
const Upkeep kSystemUpkeep{.owner = data::system_owner(),
                           .updating = "Updating System by Software Records",
                           .deleting = "Deleting System by Software Records"};

// A null installation_table gives the form without F2: the hint is left out and
// add_installation_upkeep receives the null as well.
FormSpec system_form(void (*installation_table)()) {
  // Unlike the software form, this window has a title of its own.
  screen::ScreenDef window{3, 3, 20, 76, kFormColour, true, {}, {}};
  add_title(window, 1, 4, "System/User Information");
  window.items.push_back(screen::Text{4, 4, "System/User"});
  window.items.push_back(screen::Text{5, 4, "Nickname"});
  const auto options = [](std::string_view field) {
    return entry_options(domain::system_rules(), field, kValueColour);
  };
  // The pass-through field stays in the list even without a hint, so the field numbers hold for
  // both forms.
  FormSpec spec = form_frame({.file = data::use_file,
                              .window = window,
                              .first = {3, 75},
                              .fields = {screen::entry_field(4, 17, screen::var(USE.DESCRIPTION), options("DESCRIPTION")),
                                         screen::entry_field(5, 17, screen::var(USE.SYSTEMID), options("SYSTEMID")),
                                         screen::pass_through_field(5, 25)},
                              .message = {2, 45},
                              .hint = installation_table ? std::optional<Place>(Place{3, 49}) : std::nullopt,
                              .prompt = Place{20, 20},
                              .end = {20, 59},
                              .key_field = kIdField,
                              .duplicate_keys = {data::USE_KEY::BY_SYSTEMID}});
  add_installation_upkeep(spec, {.upkeep = kSystemUpkeep, .installation_table = installation_table,
                                 .hint_field = kHintField});
  return spec;
}

}  // namespace

void SWUSEE() {
  static const FormSpec spec = system_form(SWSBST1);
  run_form(spec);
}

void SWUSEES() {
  // A spec of its own, but its fields are bound to the same USE buffer as those of SWUSEE.
  static const FormSpec spec = system_form(nullptr);
  run_form(spec);
}

}  // namespace kel::maintenance

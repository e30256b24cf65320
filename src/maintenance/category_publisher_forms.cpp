// The category and publisher forms: the plain form design with a description-like
// first entry, the key as the second entry, and nothing derived.
#include "maintenance/category_publisher_forms.h"

#include <vector>

#include "data/records.h"
#include "maintenance/form_frame.h"
#include "maintenance/rule_options.h"
#include "services/screen/field_builders.h"

namespace kel::maintenance {
namespace {

using data::CAT;
using data::PUB;
using screen::entry_field;
using screen::EntryOptions;
using screen::Text;
using screen::var;

// A field's options from its record's rules, its value shown in the value colour.
EntryOptions category(std::string_view field) {
  // The field name is plain text the compiler can't check against the variable beside it, so keep
  // the two in step by hand.
  return entry_options(domain::category_rules(), field, kValueColour);
}
EntryOptions publisher(std::string_view field) {
  return entry_options(domain::publisher_rules(), field, kValueColour);
}

// What tells one plain form from another. Fields 2 onward are `entries`, the key
// being field 3.
struct PlainForm {
  // Passed on uncalled; Form::file() calls it at each use.
  records::IndexedFile& (*file)();
  records::KeyId key;
  std::string_view title;
  std::vector<Text> labels;
  // Order matters: form_frame puts its hot field first, so entries[0] becomes field 2 and
  // entries[1] field 3, where plain_form fixes the key.
  std::vector<screen::FieldDef> entries;
};

// Sets no hooks, so the engine's standard steps apply: the key is tested for a duplicate when
// field 3 completes, and the write is a plain add, put or erase by ACTION_CODE. Without a hint,
// hint_row stays 0 and show_message skips that slot.
FormSpec plain_form(const PlainForm& form) {
  // The field list is left empty because form_frame replaces it with its own; only the items added
  // here survive.
  screen::ScreenDef window{3, 3, 20, 76, kFormColour, true, {}, {}};
  add_title(window, 1, 4, form.title);
  window.items.insert(window.items.end(), form.labels.begin(), form.labels.end());
  return form_frame({.file = form.file,
                     .window = window,
                     .first = {2, 75},
                     .fields = form.entries,
                     .message = {2, 45},
                     .hint = std::nullopt,
                     .prompt = Place{20, 20},
                     .end = {20, 59},
                     .key_field = 3,
                     .duplicate_keys = {form.key}});
}

const FormSpec& category_form() {
  // Static because Form keeps a reference to its spec, which must outlive the run; it is built
  // once, on the first call. Two entries make fields 2 and 3, so the pause is 4, write-now 5 and
  // the inquiry's end 6.
  static const FormSpec spec = plain_form({
      .file = data::cat_file,
      .key = data::CAT_KEY::BY_CATEGORY,
      .title = "Software Category Codes",
      .labels = {Text{4, 4, "Category"}, Text{5, 4, "Code"}},
      .entries = {entry_field(4, 15, var(CAT.DESCRIPTION), category("DESCRIPTION")),
                  entry_field(5, 15, var(CAT.CATEGORY), category("CATEGORY"))},
  });
  return spec;
}

const FormSpec& publisher_form() {
  // Eleven entries take fields 2 to 12, leaving the pause at 13, write-now at 14 and the inquiry's
  // end at 15. A new entry belongs after NICKNAME, or the duplicate test would run on the wrong
  // field.
  static const FormSpec spec = plain_form({
      .file = data::pub_file,
      .key = data::PUB_KEY::BY_NICKNAME,
      .title = "Publisher Information",
      .labels = {Text{4, 4, "Publisher"}, Text{5, 4, "Nickname"}, Text{7, 4, "Address"}, Text{9, 4, "City"},
                 Text{10, 4, "State"}, Text{11, 4, "Zip Code"}, Text{13, 4, "Telephone Numbers:"},
                 Text{15, 10, "Sales"}, Text{16, 10, "Support"}, Text{17, 10, "Fax"}, Text{18, 10, "BBS"}},
      .entries = {entry_field(4, 15, var(PUB.FULLNAME), publisher("FULLNAME")),
                  entry_field(5, 15, var(PUB.NICKNAME), publisher("NICKNAME")),
                  entry_field(7, 15, var(PUB.ADDRESS1), publisher("ADDRESS1")),
                  entry_field(8, 15, var(PUB.ADDRESS2), publisher("ADDRESS2")),
                  entry_field(9, 15, var(PUB.CITY), publisher("CITY")),
                  entry_field(10, 15, var(PUB.STATE), publisher("STATE")),
                  entry_field(11, 15, var(PUB.ZIP), publisher("ZIP")),
                  entry_field(15, 19, var(PUB.SALES), publisher("SALES")),
                  entry_field(16, 19, var(PUB.SUPPORT), publisher("SUPPORT")),
                  entry_field(17, 19, var(PUB.FAXSUPPORT), publisher("FAXSUPPORT")),
                  entry_field(18, 19, var(PUB.BBSYSTEM), publisher("BBSYSTEM"))},
  });
  return spec;
}

}  // namespace

// A confirmed deletion jumps from field 1 to write-now, field 5 here, passing no entry field.
void SWCATE() { run_form(category_form()); }
void SWPUBE() { run_form(publisher_form()); }

}  // namespace kel::maintenance

// The category and publisher forms: the plain form design with a description-like
// first entry, the key as the second entry, and nothing derived.
#include <vector>

#include "data/records.h"
#include "maintenance/field_builders.h"
#include "maintenance/form_engine.h"
#include "maintenance/forms.h"

namespace kel::maintenance {
namespace {

using data::CAT;
using data::PUB;
using screen::Text;
using screen::var;

constexpr screen::Attr kFormColour = 0x17;    // grey on blue
constexpr screen::Attr kPromptColour = 0x1B;  // light cyan on blue
constexpr std::string_view kAcceptPrompt = "Press <Enter> to Accept - <Esc> to Edit";

constexpr EntryOptions kRequired{.required = true};
constexpr EntryOptions kRequiredUpper{.required = true, .upper = true};
constexpr EntryOptions kUpper{.upper = true};

// What tells one plain form from another. Fields 2 onward are `entries`, the key
// being field 3; the pause, write-now and inquiry-end fields follow them.
struct PlainForm {
  records::IndexedFile& (*file)();
  records::KeyId key;
  std::string_view title;
  std::vector<Text> labels;
  std::vector<screen::FieldDef> entries;
};

FormSpec plain_form(const PlainForm& form) {
  FormSpec spec{};
  spec.file = form.file;
  spec.screen = screen::ScreenDef{3, 3, 20, 76, kFormColour, true, {}, {}};
  add_title(spec.screen, 1, 4, form.title);
  for (const Text& label : form.labels) spec.screen.items.push_back(label);

  std::vector<screen::FieldDef>& fields = spec.screen.fields;
  fields.push_back(hot_field(2, 75));
  fields.insert(fields.end(), form.entries.begin(), form.entries.end());
  spec.pause_field = int(fields.size()) + 1;
  fields.push_back(pause_field(20, 20, kAcceptPrompt, kPromptColour));
  spec.write_field = int(fields.size()) + 1;
  fields.push_back(hot_field(20, 59));
  spec.inquiry_field = int(fields.size()) + 1;
  fields.push_back(pause_field(20, 59, "", kPromptColour));

  spec.message_row = 2;
  spec.message_col = 45;
  spec.key_field = 3;
  spec.duplicate_keys = {form.key};
  return spec;
}

const FormSpec& category_form() {
  static const FormSpec spec = plain_form({
      data::cat_file,
      data::CAT_KEY::BY_CATEGORY,
      "Software Category Codes",
      {Text{4, 4, "Category"}, Text{5, 4, "Code"}},
      {entry_field(4, 15, var(CAT.DESCRIPTION), kRequired),
       entry_field(5, 15, var(CAT.CATEGORY), kRequiredUpper)},
  });
  return spec;
}

const FormSpec& publisher_form() {
  static const FormSpec spec = plain_form({
      data::pub_file,
      data::PUB_KEY::BY_NICKNAME,
      "Publisher Information",
      {Text{4, 4, "Publisher"}, Text{5, 4, "Nickname"}, Text{7, 4, "Address"}, Text{9, 4, "City"},
       Text{10, 4, "State"}, Text{11, 4, "Zip Code"}, Text{13, 4, "Telephone Numbers:"},
       Text{15, 10, "Sales"}, Text{16, 10, "Support"}, Text{17, 10, "Fax"}, Text{18, 10, "BBS"}},
      {entry_field(4, 15, var(PUB.FULLNAME), kRequired),
       entry_field(5, 15, var(PUB.NICKNAME), kRequiredUpper),
       entry_field(7, 15, var(PUB.ADDRESS1)),
       entry_field(8, 15, var(PUB.ADDRESS2)),
       entry_field(9, 15, var(PUB.CITY)),
       entry_field(10, 15, var(PUB.STATE), kUpper),
       entry_field(11, 15, var(PUB.ZIP)),
       entry_field(15, 19, var(PUB.SALES)),
       entry_field(16, 19, var(PUB.SUPPORT)),
       entry_field(17, 19, var(PUB.FAXSUPPORT)),
       entry_field(18, 19, var(PUB.BBSYSTEM))},
  });
  return spec;
}

}  // namespace

void SWCATE() { run_form(category_form()); }
void SWPUBE() { run_form(publisher_form()); }

}  // namespace kel::maintenance

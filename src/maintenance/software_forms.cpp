// The software forms: the form design with the category and publisher typed as
// codes and looked up (their description and name shown in place of the codes
// whenever the codes are not being edited), the licence chosen from a menu, the
// number of users asked only for Net and Corp, and the installations kept in step
// with the nickname.
#include "data/globals.h"
#include "data/records.h"
#include "maintenance/calls.h"
#include "maintenance/field_rules.h"
#include "maintenance/form_frame.h"
#include "maintenance/forms.h"
#include "maintenance/installations.h"
#include "maintenance/lookups.h"
#include "maintenance/master_forms.h"
#include "services/screen/field_builders.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::CAT;
using data::PUB;
using data::REG;
using screen::Text;
using screen::var;

enum Field {
  kNicknameField = 3,
  kHintField = 4,
  kCategoryGate = 5,
  kCategoryField = 6,
  kPublisherGate = 7,
  kPublisherField = 8,
  kLicenceField = 10,
  kUsersField = 11,
  kVersionField = 12,
};

// Where a looked-up code's text stands in place of the code.
struct Slot {
  int row, col;
  char state;  // the code-field state while its code is edited
  const Str<30>& text;
};
const Slot kDescriptionSlot{6, 15, '2', CAT.DESCRIPTION};
const Slot kNameSlot{8, 22, '3', PUB.FULLNAME};

const Lookup kCategoryLookup{data::cat_file, data::CAT_KEY::BY_CATEGORY, var(REG.CATEGORY), var(CAT.CATEGORY),
                             SWCATS};
const Lookup kPublisherLookup{data::pub_file, data::PUB_KEY::BY_NICKNAME, var(REG.AUTHOR), var(PUB.NICKNAME),
                              SWPUBS};

const Upkeep kSoftwareUpkeep{data::reg_file, data::SBS_KEY::BY_SOFTWARE, data::SBS.SOFTWARE, REG.NICKNAME,
                             "Updating Software by System Records", "Deleting Software by System Records"};

void show(Form& f, const Slot& slot, std::string_view text) {
  f.screen().window().show(slot.row, slot.col, pad(text, 30), kValueColour);
}

// The looked-up record for the code in the form, or a cleared buffer.
void read_or_clear(const Lookup& lookup) {
  if (!read_code(lookup)) lookup.file().clear();
}

// Before each pass: the description and the name of the codes on the screen, except
// for a code being edited.
void refresh(Form& f) {
  const char state = f.state<MasterLocals>().code_state;
  f.screen().update();
  for (auto [lookup, slot] : {std::pair{&kCategoryLookup, &kDescriptionSlot}, std::pair{&kPublisherLookup, &kNameSlot}}) {
    read_or_clear(*lookup);
    if (state != slot->state) show(f, *slot, slot->text.view());
  }
}

// The gate before a code: backing up through it puts the hidden text back and goes
// on to `back_to`; passing it forwards blanks the slot so the code shows alone.
FormHook gate(const Slot& slot, int back_to) {
  return [&slot, back_to](Form& f) {
    char& state = f.state<MasterLocals>().code_state;
    const int code = screen::keycode();
    if (code == key::Esc || code == key::Up) {
      if (state == slot.state) show(f, slot, slot.text.view());
      f.screen().select(back_to);
    } else {
      state = slot.state;
      show(f, slot, "");
    }
    return Then::Done;
  };
}

FormHook code_field(const Lookup& lookup, int field) {
  return [&lookup, field](Form& f) {
    f.state<MasterLocals>().code_state = ' ';
    look_up(f.screen(), field, lookup);
    return Then::Done;
  };
}

Then licence(Form& f) {
  f.screen().select(licence_counts_users(REG.LICENSE.data[0]) ? kUsersField : kVersionField);
  return Then::Done;
}

Then users(Form& f) {
  if (REG.USERS < 0 || REG.USERS > kMaxUsers) {
    screen::beep();
    f.screen().select(kUsersField);
  }
  return Then::Done;
}

std::vector<screen::MenuEntry> licence_entries() {
  std::vector<screen::MenuEntry> entries;
  for (auto [col, text] : {std::pair{31, "CPU"}, {36, "User"}, {42, "Net"}, {47, "Site"}, {53, "coRp"}, {59, "Other"}})
    entries.push_back({11, col, text});
  return entries;
}

FormSpec software_form(void (*installation_table)()) {
  // Inside the selection screen's box, under its title. It saves what it covers:
  // opened from a table or a lookup, it must give that window back whole.
  screen::ScreenDef window{4, 3, 19, 76, kFormColour, true, {}, {}};
  for (auto [row, label] : {std::pair{3, "Product"}, {4, "Nickname"}, {6, "Category"}, {8, "Publisher"},
                            {10, "Registration No."}, {11, "License Type"}, {12, "Number of Users"},
                            {14, "Version Number"}, {15, "Purchase Date"}, {16, "Replacement $"}, {17, "Vendor Code"}})
    window.items.push_back(Text{row, 4, label});
  window.items.push_back(Text{11, 29, "["});
  window.items.push_back(Text{11, 65, "]"});

  const auto value = [](std::string_view field) { return entry_options(software_rules(), field, kValueColour); };
  const auto code = [](std::string_view field) { return entry_options(software_rules(), field, kFormColour); };
  FormSpec spec = form_frame(
      {.file = data::reg_file,
       .window = window,
       .first = {12, 52},
       .fields = {screen::entry_field(3, 15, var(REG.PRODUCT), value("PRODUCT")),
                  screen::entry_field(4, 15, var(REG.NICKNAME), value("NICKNAME")),
                  screen::pass_through_field(4, 23),
                  screen::pass_through_field(6, 3),
                  screen::entry_field(6, 15, var(REG.CATEGORY), code("CATEGORY")),
                  screen::pass_through_field(8, 3),
                  screen::entry_field(8, 22, var(REG.AUTHOR), code("AUTHOR")),
                  screen::entry_field(10, 22, var(REG.REGISTERNO), value("REGISTERNO")),
                  screen::menu_field(11, 22, 5, var(REG.LICENSE), licence_entries(),
                                     {.attr = kValueColour, .edit_attr = kValueColour, .choose_at_once = true}),
                  screen::number_field(12, 22, var(REG.USERS), screen::Picture::number(3), value("USERS")),
                  screen::entry_field(14, 22, var(REG.VERSION), value("VERSION")),
                  screen::date_field(15, 22, var(REG.PURCHASEDATE), value("PURCHASEDATE")),
                  screen::number_field(16, 22, var(REG.PURCHASECOST), screen::Picture::number(8, 2, true),
                                       value("PURCHASECOST")),
                  screen::entry_field(17, 22, var(REG.VENDORID), value("VENDORID"))},
       .message = {1, 45},
       .hint = installation_table ? std::optional<Place>(Place{2, 49}) : std::nullopt,
       .prompt = Place{19, 20},
       .end = {19, 59},
       .key_field = kNicknameField,
       .duplicate_keys = {data::REG_KEY::BY_NICKNAME}});
  add_installation_upkeep(spec, {kSoftwareUpkeep, installation_table, kHintField});
  spec.refresh = refresh;
  spec.field_actions[kCategoryGate] = gate(kDescriptionSlot, kNicknameField);
  spec.field_actions[kCategoryField] = code_field(kCategoryLookup, kCategoryField);
  spec.field_actions[kPublisherGate] = gate(kNameSlot, kCategoryField);
  spec.field_actions[kPublisherField] = code_field(kPublisherLookup, kPublisherField);
  spec.field_actions[kLicenceField] = licence;
  spec.field_actions[kUsersField] = users;
  return spec;
}

}  // namespace

void SWREGE() {
  static const FormSpec spec = software_form(SWSBST2);
  run_form(spec);
}

void SWREGES() {
  static const FormSpec spec = software_form(nullptr);
  run_form(spec);
}

}  // namespace kel::maintenance

// The software forms: the form design with the category and publisher typed as
// codes and looked up (their description and name shown in place of the codes
// whenever the codes are not being edited), the licence chosen from a menu, the
// number of users asked only for Net and Corp, and the installations kept in step
// with the nickname.
#include "maintenance/software_forms.h"

#include "data/globals.h"
#include "data/records.h"
#include "domain/field_rules.h"
#include "domain/licences.h"
#include "maintenance/form_frame.h"
#include "maintenance/installation_tables.h"
#include "maintenance/lookup_tables.h"
#include "maintenance/master_forms.h"
#include "maintenance/rule_options.h"
#include "services/screen/field_builders.h"
#include "services/screen/keyboard.h"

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

const Upkeep kSoftwareUpkeep{.owner = data::software_owner(),
                             .updating = "Updating Software by System Records",
                             .deleting = "Deleting Software by System Records"};

// The category and the publisher: each covered by its text again once it is left.
const std::vector<CodeField> kCodes{
    {.gate = kCategoryGate,
     .field = kCategoryField,
     .back_to = kNicknameField,  // passing over the hint's field
     .lookup = {.file = data::cat_file,
                .key = data::CAT_KEY::BY_CATEGORY,
                .code = var(REG.CATEGORY),
                .key_field = var(CAT.CATEGORY),
                .table = SWCATS},
     .text = &CAT.DESCRIPTION,
     .shown_alone = ShownAlone::UntilCompleted},
    {.gate = kPublisherGate,
     .field = kPublisherField,
     .back_to = kCategoryField,
     .lookup = {.file = data::pub_file,
                .key = data::PUB_KEY::BY_NICKNAME,
                .code = var(REG.AUTHOR),
                .key_field = var(PUB.NICKNAME),
                .table = SWPUBS},
     .text = &PUB.FULLNAME,
     .shown_alone = ShownAlone::UntilCompleted},
};

Then licence(Form& f) {
  f.screen().select(domain::counts_users(REG.LICENSE.data[0]) ? kUsersField : kVersionField);
  return Then::Done;
}

Then users(Form& f) {
  if (REG.USERS < 0 || REG.USERS > domain::kMaxUsers) {
    screen::beep();
    f.screen().select(kUsersField);
  }
  return Then::Done;
}

std::vector<screen::MenuEntry> licence_entries() {
  std::vector<screen::MenuEntry> entries;
  for (const domain::Licence& l : domain::licences()) entries.push_back({11, l.menu_col, std::string(l.menu)});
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

  const auto value = [](std::string_view field) {
    return entry_options(domain::software_rules(), field, kValueColour);
  };
  const auto code = [](std::string_view field) {
    return entry_options(domain::software_rules(), field, kFormColour);
  };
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
  add_installation_upkeep(spec, {.upkeep = kSoftwareUpkeep, .installation_table = installation_table,
                                 .hint_field = kHintField});
  spec.code_fields = kCodes;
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

/*
 * Builds one rule table per kind of record and judges single values against a rule. A caller takes
 * a table, finds a field's rule by name with rule_of, and passes it with the value to text_fault
 * or number_fault. Each table is made on the first call and lives until the program ends, so
 * references to its rules stay valid. The checks do not follow a rule's reference; looking up the
 * named record is left to the caller.
 */
#include "domain/field_rules.h"

#include <algorithm>
#include <stdexcept>

#include "data/records.h"
#include "domain/licences.h"

namespace kel::domain {
namespace {

// These four builders leave kind at Text and low and high at 0, so their rules are meant for
// text_fault: number_fault would pass nothing but 0.
constexpr FieldRule text(std::string_view field) { return {.field = field}; }
constexpr FieldRule required(std::string_view field) { return {.field = field, .required = true}; }
constexpr FieldRule code(std::string_view field) { return {.field = field, .required = true, .upper = true}; }
constexpr FieldRule upper(std::string_view field) { return {.field = field, .upper = true}; }

// "C CPU, U User, ...": the codes a licence field takes.
std::string licence_codes() {
  std::string codes;
  for (const Licence& l : licences()) {
    if (!codes.empty()) codes += ", ";
    codes += l.code;
    codes += ' ';
    codes += l.text;
  }
  return codes;
}

// The software form's category and publisher lookups, and the installation forms'.
const Reference kCategory{data::cat_file, data::CAT_KEY::BY_CATEGORY, "category"};
const Reference kPublisher{data::pub_file, data::PUB_KEY::BY_NICKNAME, "publisher"};
const Reference kPackage{data::reg_file, data::REG_KEY::BY_NICKNAME, "software package"};
const Reference kSystem{data::use_file, data::USE_KEY::BY_SYSTEMID, "system/user"};

}  // namespace

const RecordRules& category_rules() {
  static const RecordRules r{data::cat_file, data::CAT_KEY::BY_CATEGORY,
                             {code("CATEGORY"), required("DESCRIPTION")}};
  return r;
}

const RecordRules& publisher_rules() {
  static const RecordRules r{data::pub_file,
                             data::PUB_KEY::BY_NICKNAME,
                             {code("NICKNAME"), required("FULLNAME"), text("ADDRESS1"), text("ADDRESS2"),
                              text("CITY"), upper("STATE"), text("ZIP"), text("SALES"), text("SUPPORT"),
                              text("FAXSUPPORT"), text("BBSYSTEM")}};
  return r;
}

const RecordRules& software_rules() {
  // PURCHASEDATE sets no range, so its low and high are both 0. Handing that rule to number_fault
  // would refuse every day number except 0.
  static const RecordRules r{
      data::reg_file,
      data::REG_KEY::BY_NICKNAME,
      {code("NICKNAME"), required("PRODUCT"), text("VERSION"),
       {.field = "LICENSE", .kind = ValueKind::Licence, .required = true},
       {.field = "USERS", .kind = ValueKind::Number, .low = 0, .high = kMaxUsers},
       {.field = "AUTHOR", .upper = true, .reference = &kPublisher}, text("REGISTERNO"),
       {.field = "PURCHASEDATE", .kind = ValueKind::Date},
       // What the form's amount field shows: n,nnn.nn.
       {.field = "PURCHASECOST", .kind = ValueKind::Number, .low = 0, .high = 9999}, text("VENDORID"),
       {.field = "CATEGORY", .upper = true, .reference = &kCategory}}};
  return r;
}

const RecordRules& system_rules() {
  static const RecordRules r{data::use_file, data::USE_KEY::BY_SYSTEMID,
                             {code("SYSTEMID"), required("DESCRIPTION")}};
  return r;
}

const RecordRules& installation_rules() {
  static const RecordRules r{data::sbs_file,
                             data::SBS_KEY::BY_SOFTWARE,
                             {{.field = "SOFTWARE", .upper = true, .reference = &kPackage},
                              {.field = "SYSTEMID", .upper = true, .reference = &kSystem}}};
  return r;
}

const FieldRule& rule_of(const RecordRules& rules, std::string_view field) {
  auto it = std::find_if(rules.fields.begin(), rules.fields.end(),
                         [&](const FieldRule& r) { return r.field == field; });
  // The name must match exactly, case included. A miss is a mistake in the calling code, not in
  // the user's data, hence an exception rather than a fault text.
  if (it == rules.fields.end()) throw std::logic_error("no rule for field " + std::string(field));
  return *it;
}

std::optional<std::string> text_fault(const FieldRule& rule, size_t width, std::string_view text) {
  // The first broken rule decides the answer: with width 3, "abcd" is reported as too long even
  // where capitals are also required.
  if (text.size() > width) return "longer than " + std::to_string(width) + " characters";
  if (rule.required && rtrim(text).empty()) return std::string("must be filled in");
  // Only the bytes a to z are refused, so digits, signs and accented CP437 letters pass.
  if (rule.upper && std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return std::string("must be in capitals");
  }
  // The size is tested first, so text[0] is never read from an empty value. Case matters here: "c"
  // is Corp and "C" is CPU, which is why the LICENSE rule must not set upper.
  if (rule.kind == ValueKind::Licence && (text.size() != 1 || !find_licence(text[0]))) {
    return "not a licence code (" + licence_codes() + ")";
  }
  return std::nullopt;
}

std::optional<std::string> number_fault(const FieldRule& rule, int64_t value) {
  // Both ends are allowed: for USERS, 999 passes and 1000 gives "must be from 0 to 999".
  if (value < rule.low || value > rule.high) {
    return "must be from " + std::to_string(rule.low) + " to " + std::to_string(rule.high);
  }
  return std::nullopt;
}

}  // namespace kel::domain

/*
 * Checks the messages that refuse a field's text or number, where no message means the value is
 * accepted. Rules are looked up by field name in the software rules, and the text cases take their
 * width from the record layout.
 */
#include "domain/field_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/records.h"

namespace kel::domain {
namespace {

TEST(FieldRules, WhyATextIsRefused) {
  struct Case {
    const char* field;  // of a software package
    const char* text;
    std::optional<std::string> fault;
  };
  // Case matters both ways: "word" is refused for its small letters, yet "c" is a licence code of
  // its own.
  const Case kCases[] = {
      {"NICKNAME", "WORD", std::nullopt},
      {"NICKNAME", "", "must be filled in"},
      {"NICKNAME", "word", "must be in capitals"},
      {"NICKNAME", "WORDPERFECT", "longer than 8 characters"},
      {"VERSION", "", std::nullopt},
      {"VERSION", "beta", std::nullopt},
      {"LICENSE", "c", std::nullopt},
      {"LICENSE", "R", "not a licence code (C CPU, U User, N Net, S Site, c Corp, O Other)"},
      {"LICENSE", "", "must be filled in"},
  };
  const records::Layout& layout = data::reg_layout();
  for (const Case& c : kCases) {
    // Stays 0 if the layout has no field of that name.
    size_t width = 0;
    for (const records::FieldSpec& f : layout.fields)
      if (f.name == c.field) width = f.length;
    EXPECT_EQ(text_fault(rule_of(software_rules(), c.field), width, c.text), c.fault) << c.field << " " << c.text;
  }
}

TEST(FieldRules, NumbersWithinTheirRange) {
  const FieldRule& users = rule_of(software_rules(), "USERS");
  // Both ends of the range are accepted, and one step beyond either is refused.
  for (auto [value, fault] : {std::pair<int64_t, bool>{0, false}, {kMaxUsers, false}, {-1, true}, {kMaxUsers + 1, true}})
    EXPECT_EQ(number_fault(users, value).has_value(), fault) << value;
  EXPECT_EQ(number_fault(users, -1), "must be from 0 to 999");
}

}  // namespace
}  // namespace kel::domain

#include "domain/licences.h"

#include <gtest/gtest.h>

namespace kel::domain {
namespace {

TEST(Licences, TextAndUsersOfEachCode) {
  struct Case {
    char code;
    const char* text;
    bool counts_users;
  };
  const Case kCases[] = {
      {'C', "CPU", false}, {'U', "User", false}, {'N', "Net", true},  {'S', "Site", false},
      {'c', "Corp", true}, {'O', "Other", false}, {'X', "", false},    {' ', "", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(licence_text(c.code), c.text) << c.code;
    EXPECT_EQ(counts_users(c.code), c.counts_users) << c.code;
  }
}

// The form's menu stores the first character of the entry chosen: every entry must
// begin with its code ("coRp" stores the corporate "c", not CPU's "C").
TEST(Licences, EachMenuEntryStoresItsCode) {
  for (const Licence& l : licences()) EXPECT_EQ(l.menu.front(), l.code) << l.menu;
}

TEST(Licences, OverLicenceByType) {
  struct Case {
    char code;
    int users;
    long installations;
    bool over;
  };
  const Case kCases[] = {
      {'C', 0, 1, false}, {'C', 5, 2, true},  {'U', 0, 2, true},   {'N', 3, 3, false}, {'N', 3, 4, true},
      {'c', 0, 1, true},  {'S', 0, 500, false}, {'O', 0, 9, false}, {'X', 0, 9, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(over_licence(c.code, c.users, c.installations), c.over) << c.code << " " << c.installations;
  }
}

}  // namespace
}  // namespace kel::domain

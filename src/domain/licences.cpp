/*
 * Answers questions about licences from one constant table, with find_licence as the single lookup
 * beneath the text, user-count and limit checks.
 */
#include "domain/licences.h"

namespace kel::domain {
namespace {

using Seats = Licence::Seats;

constexpr Licence kLicences[] = {
    {.code = 'C', .text = "CPU", .menu = "CPU", .menu_col = 31, .seats = Seats::One},
    {.code = 'U', .text = "User", .menu = "User", .menu_col = 36, .seats = Seats::One},
    {.code = 'N', .text = "Net", .menu = "Net", .menu_col = 42, .seats = Seats::Users},
    {.code = 'S', .text = "Site", .menu = "Site", .menu_col = 47, .seats = Seats::Any},
    {.code = 'c', .text = "Corp", .menu = "coRp", .menu_col = 53, .seats = Seats::Users},
    {.code = 'O', .text = "Other", .menu = "Other", .menu_col = 59, .seats = Seats::Any},
};

}  // namespace

std::span<const Licence> licences() { return kLicences; }

const Licence* find_licence(char code) {
  // The match is exact, so 'c' and 'C' find different entries. The pointer returned leads into the
  // constant table and stays valid throughout the run.
  for (const Licence& l : kLicences)
    if (l.code == code) return &l;
  return nullptr;
}

std::string_view licence_text(char code) {
  const Licence* l = find_licence(code);
  return l ? l->text : "";
}

bool counts_users(char code) {
  const Licence* l = find_licence(code);
  return l && l->seats == Seats::Users;
}

bool over_licence(char code, int users, long installations) {
  const Licence* l = find_licence(code);
  if (!l || l->seats == Seats::Any) return false;
  // Reaching the limit is still allowed: 'N' with 5 users accepts 5 installations and is over at
  // 6, while 'C' is over at 2 whatever `users` holds.
  return installations > (l->seats == Seats::One ? 1 : users);
}

}  // namespace kel::domain

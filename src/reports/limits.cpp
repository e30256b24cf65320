/*
 * Turns typed limits into a range and tests ids against it.
 */
#include "reports/limits.h"

namespace kel::reports {
namespace {

const Limits kUnbounded;

}  // namespace

Limits limits_as_typed(std::string_view from, std::string_view to) {
  Limits limits;
  if (!rtrim(from).empty()) limits.from = from;
  if (!rtrim(to).empty()) limits.to = to;
  return limits;
}

bool within(const Limits& limits, std::string_view system_id) {
  // The test is on the text itself, so typing AAAAAAAA opens this side just as leaving it blank
  // does.
  if (limits.from.view() != kUnbounded.from.view() && compare_upper(system_id, limits.from.view()) < 0) return false;
  if (limits.to.view() != kUnbounded.to.view() && compare_upper(system_id, limits.to.view()) > 0) return false;
  return true;
}

}  // namespace kel::reports

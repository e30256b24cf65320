/*
 * Turns a record's field rule into entry options, so the form asks for what the rule demands; a
 * field that isn't a number gets no range.
 */
#include "maintenance/rule_options.h"

namespace kel::maintenance {

screen::EntryOptions entry_options(const domain::RecordRules& rules, std::string_view field, int attr) {
  const domain::FieldRule& r = domain::rule_of(rules, field);
  screen::EntryOptions options{.required = r.required, .upper = r.upper, .attr = attr};
  if (r.kind == domain::ValueKind::Number) options.range = screen::NumberRange{r.low, r.high};
  return options;
}

}  // namespace kel::maintenance

#include "maintenance/rule_options.h"

namespace kel::maintenance {

screen::EntryOptions entry_options(const domain::RecordRules& rules, std::string_view field, int attr) {
  const domain::FieldRule& r = domain::rule_of(rules, field);
  return {.required = r.required, .upper = r.upper, .attr = attr};
}

}  // namespace kel::maintenance

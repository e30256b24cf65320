// A form's entry field as its record's field rule (domain/field_rules.h) makes it:
// required, capitals only, a number within its range.
#pragma once

#include <string_view>

#include "domain/field_rules.h"
#include "services/screen/field_builders.h"

namespace kel::maintenance {

// The entry options of a form's field, from its rule, its value shown in `attr`.
screen::EntryOptions entry_options(const domain::RecordRules& rules, std::string_view field, int attr);

}  // namespace kel::maintenance

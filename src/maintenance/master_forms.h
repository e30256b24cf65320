// What the software and system/user forms add to the form design: the old id kept
// from the opening, the write step with the upkeep of installations, and (in SWREGE
// and SWUSEE only) F2 with its hint. The variants opened from a lookup inside an
// installation form (SWREGES, SWUSEES) have no F2 and never set the hint, so the
// installation table cannot be entered again from inside an installation form.
#pragma once

#include "maintenance/form_engine.h"
#include "maintenance/upkeep.h"

namespace kel::maintenance {

// The locals of one run of these forms.
struct MasterLocals {
  Str<8> old_id;  // the id the record had when the form opened; blank when adding
};

struct MasterForm {
  const Upkeep& upkeep;
  void (*installation_table)();  // F2; nullptr for the variants without it
  int hint_field;                // just after the id: shows the hint once a new record has one
};

// Adds these to `spec` (made by form_frame, with the hint slot where F2 exists).
void add_installation_upkeep(FormSpec& spec, const MasterForm& form);

}  // namespace kel::maintenance

// The write step of the software and system/user forms: the record written with the
// upkeep of its installations. When a package's nickname (a system's id) changes,
// every installation of the old one is given the new one; when the record is
// deleted, its installations are deleted with it. The record and its installations
// change as one, all or nothing across the two files (data/owner_changes.h). The
// record's write decides: error 40 (another user took the new nickname meanwhile)
// leaves the installations with the old nickname too.
//
// The SBS buffer and its current record are as they were before the upkeep: a form
// reached from an installation form (SWREGES, SWUSEES) runs while that form holds
// the installation it edits there.
#pragma once

#include <string_view>

#include "data/owner_changes.h"

namespace kel::maintenance {

struct Upkeep {
  const data::Owner& owner;             // the record's file and its installations
  std::string_view updating, deleting;  // the status line's words
};

// By ACTION_CODE: 1 ADD, 2 PUT (with the renaming when the id is not `old_id`),
// 3 DELETE (with the installations of `old_id`). Returns the outcome, an error code:
// that of the record's write, or of what stopped the change; the error state is
// left as it says.
int write_with_installations(const Upkeep& upkeep, std::string_view old_id);

}  // namespace kel::maintenance

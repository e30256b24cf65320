// The write step of the software and system/user forms: the record written with the
// upkeep of its installations. When a package's nickname (a system's id) changes,
// every installation of the old one is given the new one; when the record is
// deleted, its installations are deleted with it.
//
// The record and its installations change as one: the installations are rewritten
// in one transaction of the installation file and the record in one of its own
// file. The record's write decides: error 40 (another user took the new nickname
// meanwhile) undoes the installations too, so they keep the old nickname. The
// installations are committed just before the record, so a kill leaves them all
// renamed or none; only a kill in the moment between the two commits leaves them
// renamed while the record is not, and the same change made again then completes
// it.
//
// The SBS buffer and its current record are as they were before the upkeep: a form
// reached from an installation form (SWREGES, SWUSEES) runs while that form holds
// the installation it edits there.
#pragma once

#include <string_view>

#include "services/fixed_string.h"
#include "services/records/indexed_file.h"

namespace kel::maintenance {

struct Upkeep {
  records::IndexedFile& (*file)();  // the record's file (REG, USE)
  records::KeyId installations_by;  // SBS:BY_SOFTWARE, SBS:BY_SYSTEMID: the side first
  Str<8>& side;                     // SBS:SOFTWARE, SBS:SYSTEMID
  Str<8>& id;                       // REG:NICKNAME, USE:SYSTEMID
  std::string_view updating, deleting;  // the status line's words
};

// By ACTION_CODE: 1 ADD, 2 PUT (with the renaming when the id is not `old_id`),
// 3 DELETE (with the installations of `old_id`). Returns the outcome, an error code:
// that of the record's write, or of what stopped the change; the error state is
// left as it says.
int write_with_installations(const Upkeep& upkeep, std::string_view old_id);

}  // namespace kel::maintenance

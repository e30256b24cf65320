#include "maintenance/upkeep.h"

#include <cstdint>

#include "data/globals.h"
#include "data/records.h"
#include "dialogs/status_line.h"
#include "services/records/error_state.h"

namespace kel::maintenance {
namespace {

using records::errorcode;

// Renames (or deletes, for an empty `new_id`) every installation of `old_id`, in the
// installation file's open transaction. The comparison is exact, letter case
// included. A rewrite refused as a duplicate (the other side already has one under
// the new id) keeps the old id and the loop goes on. False, with the error state
// set, when another error stops it.
bool each_installation(const Upkeep& u, std::string_view old_id, bool erase) {
  records::IndexedFile& sbs = data::sbs_file();
  sbs.clear();
  u.side = old_id;
  sbs.set_value(u.installations_by);
  while (!sbs.eof()) {
    sbs.next();
    if (errorcode() != records::kOk) return false;
    if (u.side.view() != old_id) break;
    if (erase) {
      sbs.erase();
    } else {
      u.side = u.id.view();
      sbs.put();
    }
    if (errorcode() != records::kOk && errorcode() != records::kDuplicateKey) return false;
  }
  return true;
}

// The record's own write and its installations' upkeep, all or nothing.
void write_as_one(const Upkeep& u, std::string_view old_id, bool erase) {
  records::IndexedFile& sbs = data::sbs_file();
  records::IndexedFile& master = u.file();
  sbs.begin_writes();
  if (errorcode() != records::kOk) return;
  master.begin_writes();
  if (errorcode() != records::kOk) {
    const int code = errorcode();
    sbs.end_writes(false);
    return records::set_error(code);
  }
  // The upkeep moves the master's buffer nowhere: only SBS is read.
  if (each_installation(u, old_id, erase)) erase ? master.erase() : master.put();
  int code = errorcode();
  if (code == records::kOk) {
    sbs.end_writes(true);
    code = errorcode();
  }
  if (code == records::kOk) {
    master.end_writes(true);
    code = errorcode();
  } else {
    master.end_writes(false);
    sbs.end_writes(false);  // does nothing after its commit
  }
  records::set_error(code);
}

}  // namespace

void write_with_installations(const Upkeep& u, std::string_view old_id) {
  records::IndexedFile& master = u.file();
  const int16_t action = data::ACTION_CODE;
  if (action == 1) return master.add();
  if (action == 2 && u.id.view() == old_id) return master.put();

  dialogs::open_status_screen();
  dialogs::set_status_text(center(action == 2 ? u.updating : u.deleting, 80));
  const data::SbsRecord held = data::SBS;
  const int64_t held_record = data::sbs_file().pointer();

  write_as_one(u, old_id, action == 3);

  const int code = errorcode();
  data::sbs_file().get_by_number(held_record);
  data::SBS = held;
  records::set_error(code);
  dialogs::close_status_screen();
}

}  // namespace kel::maintenance

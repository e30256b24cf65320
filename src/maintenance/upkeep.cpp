#include "maintenance/upkeep.h"

#include <cstdint>

#include "data/file_walk.h"
#include "data/globals.h"
#include "data/records.h"
#include "dialogs/status_line.h"
#include "services/records/error_state.h"
#include "services/records/history.h"

namespace kel::maintenance {
namespace {

using records::errorcode;
using records::kOk;

// Renames (or deletes) every installation of `old_id`, in the installation file's
// open transaction. The comparison is exact, letter case included. A rewrite
// refused as a duplicate (the other side already has one under the new id) keeps
// the old id and the loop goes on. The outcome: kOk, or the error that stopped it.
int each_installation(const Upkeep& u, std::string_view old_id, bool erase) {
  records::IndexedFile& sbs = data::sbs_file();
  sbs.clear();
  u.side = old_id;
  sbs.set_value(u.installations_by);
  int code = kOk;
  const bool read = data::walk_on(sbs, [&] {
    if (u.side.view() != old_id) return false;
    if (erase) {
      sbs.erase();
    } else {
      u.side = u.id.view();
      sbs.put();
    }
    if (errorcode() != kOk && errorcode() != records::kDuplicateKey) code = errorcode();
    return code == kOk;
  });
  return read ? code : errorcode();
}

// The record's own write and its installations' upkeep, all or nothing. The
// outcome: that of the record's write, or of what stopped the change.
int write_as_one(const Upkeep& u, std::string_view old_id, bool erase) {
  // Every record the change touches is one entry of one change in the history.
  const records::history::ChangeScope one_change;
  records::IndexedFile& sbs = data::sbs_file();
  records::IndexedFile& master = u.file();
  sbs.begin_writes();
  if (errorcode() != kOk) return errorcode();
  master.begin_writes();
  if (const int code = errorcode(); code != kOk) {
    sbs.end_writes(false);
    return code;
  }
  // The upkeep moves the master's buffer nowhere: only SBS is read.
  int code = each_installation(u, old_id, erase);
  if (code == kOk) {
    erase ? master.erase() : master.put();
    code = errorcode();
  }
  if (code == kOk) {
    sbs.end_writes(true);
    code = errorcode();
  }
  if (code == kOk) {
    master.end_writes(true);
    return errorcode();
  }
  master.end_writes(false);
  sbs.end_writes(false);  // does nothing after its commit
  return code;
}

}  // namespace

int write_with_installations(const Upkeep& u, std::string_view old_id) {
  records::IndexedFile& master = u.file();
  const int16_t action = data::ACTION_CODE;
  if (action == 1) {
    master.add();
    return errorcode();
  }
  if (action == 2 && u.id.view() == old_id) {
    master.put();
    return errorcode();
  }

  dialogs::open_status_screen();
  dialogs::set_status_text(center(action == 2 ? u.updating : u.deleting, 80));
  const data::SbsRecord held = data::SBS;
  const int64_t held_record = data::sbs_file().pointer();

  const int code = write_as_one(u, old_id, action == 3);

  data::sbs_file().get_by_number(held_record);
  data::SBS = held;
  records::set_error(code);
  dialogs::close_status_screen();
  return code;
}

}  // namespace kel::maintenance

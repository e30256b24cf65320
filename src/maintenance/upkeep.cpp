#include "maintenance/upkeep.h"

#include <cstdint>

#include "data/globals.h"
#include "data/records.h"
#include "dialogs/status_line.h"
#include "services/records/error_state.h"

namespace kel::maintenance {
namespace {

using records::errorcode;
using records::kOk;

// ADD, after a change of the file that was left unfinished: the new record may take
// an id whose old installations that change has still to give another.
int add(const data::Owner& owner) {
  if (const int code = data::finish_unfinished_change(owner); code != kOk) return code;
  owner.file().add();
  return errorcode();
}

// The renaming or deletion with its installations, under the status line.
int change(const Upkeep& u, std::string_view old_id, bool erase) {
  dialogs::open_status_screen();
  dialogs::set_status_text(center(erase ? u.deleting : u.updating, 80));
  const int code = data::change_with_installations(u.owner, old_id, erase);
  dialogs::close_status_screen();
  return code;
}

}  // namespace

int write_with_installations(const Upkeep& u, std::string_view old_id) {
  const int16_t action = data::ACTION_CODE;
  if (action == 2 && u.owner.id.view() == old_id) {
    u.owner.file().put();
    return errorcode();
  }
  // Both ways may read SBS (an unfinished change is finished first).
  const data::SbsRecord held = data::SBS;
  const int64_t held_record = data::sbs_file().pointer();
  const int code = action == 1 ? add(u.owner) : change(u, old_id, action == 3);
  data::sbs_file().get_by_number(held_record);
  data::SBS = held;
  records::set_error(code);
  return code;
}

}  // namespace kel::maintenance

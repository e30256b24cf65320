/*
 * Submits the job with a callback that reads the keyboard and returns false to abandon it.
 */
#include "reports/print_handover.h"

#include "dialogs/status_line.h"
#include "services/fixed_string.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports {

std::string hand_over(PrintJob& job, std::string_view port) {
  dialogs::set_status_text(center("Handing the report to " + std::string(port) + "...  [Ctrl-Esc] to Abandon", 80));
  return job.submit([] {
    screen::refresh();
    // Takes every waiting key, so Ctrl-Esc behind other keys still counts in this poll.
    while (screen::keyboard() != 0) {
      if (screen::ask() == key::CtrlEsc) return false;
      screen::beep();
    }
    return true;
  });
}

}  // namespace kel::reports

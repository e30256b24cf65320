// The program: a subcommand of the command line, or the real terminal around the
// root procedure.
#include <malloc.h>

#include "cli/cli.h"
#include "services/program.h"
#include "services/records/history.h"
#include "services/screen/keyboard.h"
#include "services/screen/terminal.h"
#include "shell/main_menu.h"

namespace {

int run() {
  kel::records::history::set_command("screens");
  kel::screen::set_terminal(kel::screen::make_real_terminal());
  int exit_code = 0;
  try {
    kel::shell::KELVANOR();
    // The screen the root procedure leaves (cleared, grey on black) is what a
    // terminal without an alternate screen keeps showing after the program.
    kel::screen::present();
  } catch (const kel::ProgramEnd& end) {
    // A failure ends on the box that told of it, as the user last saw the screen.
    exit_code = end.exit_code;
  }
  kel::screen::stop_real_terminal();
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  // Each time a heap grows (a thread's arena by mprotect, the main one by brk) the
  // kernel holds the process's memory-map lock for writing, and page faults on
  // every other thread wait: the batches read ahead on threads grew their arenas
  // 184 times in a report over 10^4 packages (326 at 10^5), stalling the first
  // touches of the file's map. Grown 4 MiB at a time, 22 times: 0.90-0.98x.
  mallopt(M_TOP_PAD, 4 << 20);
  // With arguments the program runs one subcommand (or answers --help or
  // --version) and ends; without any, or with only --database, it starts the
  // screens.
  if (argc > 1) {
    int status = kel::cli::run_command_line(argc, argv);
    if (status != kel::cli::kStartScreens) kel::cli::end_program(status);
  }
  return run();
}

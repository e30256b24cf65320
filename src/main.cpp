// The program: arguments first, then the real terminal around the root procedure.
#include <cstdio>
#include <string_view>

#include "services/program.h"
#include "services/screen/keyboard.h"
#include "services/screen/terminal.h"
#include "shell/main_menu.h"

namespace {

constexpr const char* kUsage =
    "Usage: kelvanor [--help | --version]\n"
    "KELVANOR, the Software Tracking System: an inventory of the software an\n"
    "organisation owns. Run it without arguments in the directory that holds (or is\n"
    "to hold) its data files SWCAT010.DAT ... SWSBS010.DAT.\n"
    "  --help     show this text and exit\n"
    "  --version  show the release and exit\n";
constexpr const char* kVersion = "KELVANOR Release 1.0\n";

enum class Option { Run, Help, Version, Refused };

Option parse(int argc, char** argv) {
  if (argc == 1) return Option::Run;
  if (argc > 2) {
    std::fputs("kelvanor: too many arguments (try --help)\n", stderr);
    return Option::Refused;
  }
  const std::string_view arg = argv[1];
  if (arg == "--help") return Option::Help;
  if (arg == "--version") return Option::Version;
  std::fprintf(stderr, "kelvanor: unknown argument '%s' (try --help)\n", argv[1]);
  return Option::Refused;
}

int run() {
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
  switch (parse(argc, argv)) {
    case Option::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Option::Version:
      std::fputs(kVersion, stdout);
      return 0;
    case Option::Refused:
      return 2;
    case Option::Run:
      break;
  }
  return run();
}

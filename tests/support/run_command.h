// A command run as a script would run it, through /bin/sh, with nothing on its
// standard input.
#pragma once

#include <string>

namespace kel::test_support {

struct CommandResult {
  int exit_code;  // -1 when it did not exit (a signal ended it, or it never ran)
  std::string out, err;
};

// Runs `shell_command` in the current directory and collects both of its outputs.
CommandResult run_command(const std::string& shell_command);

}  // namespace kel::test_support
